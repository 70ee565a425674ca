/*
 * Hands support parameters one at a time to the SlaSupport that supportSet() answers; the object
 * itself keeps no copy of them. Apart from a few that log for themselves, a setter just pairs a
 * log text with a member function of SlaSupport and leaves the work to the helpers at the top. A
 * length runs through setLoggedSupportLength into setLoggedSupportValue, while a value with no
 * unit to convert can enter the latter directly. updateSupport then asks the set to update the
 * surface in m_currentSupportSurfaceId, an id that setSupportType may reset to -1.
 */
#include "ObjectEx.h"

#include "LengthUnits.h"
#include "SlaSupport.h"
#include "SupportSetIndex.h"
#include "SupportSurface.h"
#include "VLOG.h"

#include <QCoreApplication>

// The logged setters: every change a user or a printer definition makes to the support
// parameters leaves one INFO line in the program log, written before the value goes to the
// set, so the log shows what was asked even when the set refuses it. A length is logged in
// millimetres: converted first, logged, then set.

namespace {

using SupportValueSetter = int (SlaSupport::*)(int, double);

// "Support Parameter: <name>: " (one literal), the value, "; ID: ", the index, " ####".
template <typename Value>
void logSupportParameterLine(const char *nameItem, Value value, int index)
{
    // The value is streamed in its own type, so numbers and switches share this template. nameItem
    // has to bring its own trailing colon and space, since this line adds no separator.
    VLOG_AT(VLOG::Info) << nameItem << value << "; ID: " << index << " ####";
}

// Logs, then hands the index and the value to the set when there is one.
template <typename Value, typename Setter>
void setLoggedSupportValue(SlaSupport *set, const char *nameItem, Setter put, int index, Value value)
{
    // Logged ahead of the null test, so without a set the request still leaves its line and
    // nothing else happens.
    logSupportParameterLine(nameItem, value, index);
    // Setter is deduced from the member pointer and Value from the argument, so one body serves
    // double, int and bool values. The deduction needs a single function: an overloaded name in
    // SlaSupport would have to be cast to one signature at the call. The set's answer is dropped
    // here, so callers of the void setters do not learn whether the value was taken.
    if (set)
        (set->*put)(index, value);
}

// A length: the value in millimetres, logged and set.
void setLoggedSupportLength(SlaSupport *set, const char *nameItem, SupportValueSetter put, int index, double value,
                            bool inDisplayUnit)
{
    // Converted once, in the argument, so the number logged and the number set are the same one.
    // Were the display unit inches, 0.5 with inDisplayUnit true would be logged and set as 12.7;
    // with false the value counts as millimetres already.
    setLoggedSupportValue(set, nameItem, put, index, fromDisplayUnit(value, inDisplayUnit, 1));
}

// The Extra setters stay silent without a support set.
void setLoggedExtraLength(SlaSupport *set, const char *nameItem, SupportValueSetter put, int index, double value,
                          bool inDisplayUnit)
{
    // Tests the set before the shared path does, because that path logs first: without this test a
    // missing set would still leave a line.
    if (set)
        setLoggedSupportLength(set, nameItem, put, index, value, inDisplayUnit);
}

} // namespace

// --- the default record's thresholds and the offsets -----------------------------------------

void ObjectEx::setSelectionAngle(int index, double degrees)
{
    // Written by hand because the shared helper adds the index to its line. This one leaves it
    // out, so the log alone does not tell which index the angle was meant for.
    VLOG_AT(VLOG::Info) << "Support Parameter: Selection Angle: " << degrees << " ####";
    if (SlaSupport *set = supportSet())
        set->setSelectionAngle(index, degrees);
}

void ObjectEx::setSurfaceFilter(double area)
{
    // There is no index to log or pass on, which keeps this setter outside the helpers. The area
    // goes to the log and the set as given, so the caller has to supply it in the unit the set
    // expects.
    VLOG_AT(VLOG::Info) << "Support Parameter: Surface Filter: " << area << " ####";
    if (SlaSupport *set = supportSet())
        set->setSurfaceFilter(area);
}

// The pattern of the plain length setters that follow: the set sees millimetres whichever unit the
// caller used. Text and member pointer must be altered as a pair, or the log would name one
// parameter while another is set.
void ObjectEx::setXYOffset(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSet(), "Support Parameter: XY Offset: ", &SlaSupport::setXYOffset, index, value,
                           inDisplayUnit);
}
void ObjectEx::setVolumeThickness(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSet(), "Support Parameter: Volume Thickness: ", &SlaSupport::setVolumeThickness,
                           index, value, inDisplayUnit);
}
void ObjectEx::setNoSupportOffset(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSet(), "Support Parameter: No Support Offset: ", &SlaSupport::setNoSupportOffset,
                           index, value, inDisplayUnit);
}
void ObjectEx::setBaseOffset(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSet(), "Support Parameter: Base Offset: ", &SlaSupport::setBaseOffset, index,
                           value, inDisplayUnit);
}
void ObjectEx::setVerticalWallOffset(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSet(), "Support Parameter: Vertical Wall Offset: ",
                           &SlaSupport::setVerticalWallOffset, index, value, inDisplayUnit);
}

// --- lowest lines and borders --------------------------------------------------------------------

void ObjectEx::setDrawLowestLine(int index, bool on)
{
    // The switch is logged as the number 1 or 0 while the set gets the bool itself.
    // setLoggedSupportValue logs and passes one and the same value, so the two steps are written
    // out here.
    logSupportParameterLine("Support Parameter: Draw Lowest Line: ", on ? 1 : 0, index);
    if (SlaSupport *set = supportSet())
        set->setDrawLowestLine(index, on);
}
void ObjectEx::setMinimumLowestLine(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSet(), "Support Parameter: Minimum Lowest Line: ", &SlaSupport::setMinimumLowestLine,
                           index, value, inDisplayUnit);
}
void ObjectEx::setCreateWallBorder(int index, bool on)
{
    // Here the bool itself is logged, in whatever form the stream writes it, without the choice of
    // 1 or 0 that setDrawLowestLine makes.
    setLoggedSupportValue(supportSet(), "Support Parameter: Create Wall Border: ", &SlaSupport::setCreateWallBorder,
                          index, on);
}
// There is no unit flag: the height has to arrive in millimetres, and it takes the value path so
// that no conversion touches it. A caller holding it in the display unit converts it before the
// call.
void ObjectEx::setMinHeightToCreateWallBorder(int index, double millimetres)
{
    setLoggedSupportValue(supportSet(), "Support Parameter: Min Height To Create Wall Border: ",
                          &SlaSupport::setMinHeightWallBorder, index, millimetres);
}
void ObjectEx::setCreateScaffoldBorder(int index, bool on)
{
    setLoggedSupportValue(supportSet(), "Support Parameter: Create Scaffold Border: ",
                          &SlaSupport::setCreateScaffoldBorder, index, on);
}
// In millimetres already, like the wall border's height. The point border's counterpart,
// setMinSurfaceHeightToCreatePointBorder, differs: its height may come in the display unit.
void ObjectEx::setMinHeightToCreateScaffoldBorder(int index, double millimetres)
{
    setLoggedSupportValue(supportSet(), "Support Parameter: Min Height To Create Scaffold Border: ",
                          &SlaSupport::setMinHeightScaffoldBorder, index, millimetres);
}

// --- teeth and diamonds of a surface -----------------------------------------------------------

void ObjectEx::setTeethTipInside(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSet(), "Support Parameter: Teeth Tip Inside: ", &SlaSupport::setTeethTipInside,
                           index, value, inDisplayUnit);
}
void ObjectEx::setTeethTipWidth(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSet(), "Support Parameter: Teeth Tip Width: ", &SlaSupport::setTeethTipWidth,
                           index, value, inDisplayUnit);
}
void ObjectEx::setTeethBaseWidth(int index, double value, bool inDisplayUnit)
{
    // The log text puts Set before the name, unlike its neighbours, which matters to anyone
    // matching whole lines of the log.
    setLoggedSupportLength(supportSet(), "Support Parameter: Set Teeth Base Width: ", &SlaSupport::setTeethBaseWidth,
                           index, value, inDisplayUnit);
}
void ObjectEx::setTeethHeight(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSet(), "Support Parameter: Teeth Height: ", &SlaSupport::setTeethHeight, index,
                           value, inDisplayUnit);
}
void ObjectEx::setTeethInterval(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSet(), "Support Parameter: Teeth Interval: ", &SlaSupport::setTeethInterval, index,
                           value, inDisplayUnit);
}
void ObjectEx::setBaseDiamondWidth(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSet(), "Support Parameter: Base Diamond width: ", &SlaSupport::setBaseDiamondWidth,
                           index, value, inDisplayUnit);
}
void ObjectEx::setDiamondHeight(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSet(), "Support Parameter: Diamond Height: ", &SlaSupport::setDiamondHeight, index,
                           value, inDisplayUnit);
}
// Degrees need no conversion, so the angle takes the value path. The set spells its setter
// setSlopeAngle, while this class and the log say Slop.
void ObjectEx::setSlopAngle(int index, double degrees)
{
    setLoggedSupportValue(supportSet(), "Support Parameter: Slop Angle: ", &SlaSupport::setSlopeAngle, index, degrees);
}
void ObjectEx::setLinkWidth(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSet(), "Support Parameter: Link Width: ", &SlaSupport::setLinkWidth, index, value,
                           inDisplayUnit);
}
void ObjectEx::setBeamWidth(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSet(), "Support Parameter: Beam Width: ", &SlaSupport::setBeamWidth, index, value,
                           inDisplayUnit);
}

// --- the extra supports --------------------------------------------------------------------------

void ObjectEx::setBaseDiamondWidthExtra(int index, double value, bool inDisplayUnit)
{
    // From here to the extra column's interval the setters go through setLoggedExtraLength. A line
    // missing from the log for one of them can therefore mean that there was no set, whereas the
    // setters above log in both cases.
    setLoggedExtraLength(supportSet(), "Support Parameter: Base Diamond Width Extra: ",
                         &SlaSupport::setBaseDiamondWidthExtra, index, value, inDisplayUnit);
}
void ObjectEx::setDiamondHeightExtra(int index, double value, bool inDisplayUnit)
{
    setLoggedExtraLength(supportSet(), "Support Parameter: Diamond Height Extra: ", &SlaSupport::setDiamondHeightExtra,
                         index, value, inDisplayUnit);
}
// The unnamed bool gives this setter the same signature as the other extra setters; its value is
// ignored.
void ObjectEx::setSlopAngleExtra(int index, double degrees, bool)
{
    // The angle borrows the length path for its silence without a set. The fixed false marks the
    // value as not being in the display unit, so 45 degrees stays 45; passing the caller's flag on
    // would scale an angle as if it were a length.
    setLoggedExtraLength(supportSet(), "Support Parameter: Slop Angle Extra: ", &SlaSupport::setSlopeAngleExtra, index,
                         degrees, false);
}
void ObjectEx::setLinkWidthExtra(int index, double value, bool inDisplayUnit)
{
    setLoggedExtraLength(supportSet(), "Support Parameter: Link Width Extra: ", &SlaSupport::setLinkWidthExtra, index,
                         value, inDisplayUnit);
}
void ObjectEx::setBeamWidthExtra(int index, double value, bool inDisplayUnit)
{
    setLoggedExtraLength(supportSet(), "Support Parameter: Beam Width Extra: ", &SlaSupport::setBeamWidthExtra, index,
                         value, inDisplayUnit);
}
// The teeth of the extra wall and of the extra column go to separate setters of SlaSupport. The
// words are Tip Teeth here and in the log, but TeethTip in the set.
void ObjectEx::setTipTeethInsideExtraWall(int index, double value, bool inDisplayUnit)
{
    setLoggedExtraLength(supportSet(), "Support Parameter: Tip Teeth Inside Extra Wall: ",
                         &SlaSupport::setTeethTipInsideExtraWall, index, value, inDisplayUnit);
}
void ObjectEx::setTeethTipWidthExtraWall(int index, double value, bool inDisplayUnit)
{
    setLoggedExtraLength(supportSet(), "Support Parameter: Teeth Tip Width Extra Wall: ",
                         &SlaSupport::setTeethTipWidthExtraWall, index, value, inDisplayUnit);
}
void ObjectEx::setTeethBaseWidthExtraWall(int index, double value, bool inDisplayUnit)
{
    setLoggedExtraLength(supportSet(), "Support Parameter: Teeth Base Width Extra Wall: ",
                         &SlaSupport::setTeethBaseWidthExtraWall, index, value, inDisplayUnit);
}
void ObjectEx::setTeethHeightExtraWall(int index, double value, bool inDisplayUnit)
{
    setLoggedExtraLength(supportSet(), "Support Parameter: Teeth Height Extra Wall: ",
                         &SlaSupport::setTeethHeightExtraWall, index, value, inDisplayUnit);
}
void ObjectEx::setTeethIntervalExtraWall(int index, double value, bool inDisplayUnit)
{
    setLoggedExtraLength(supportSet(), "Support Parameter: Teeth Interval Extra Wall: ",
                         &SlaSupport::setTeethIntervalExtraWall, index, value, inDisplayUnit);
}
// The five column setters repeat the five wall ones in the same order, each with its own text and
// member pointer. A copied setter needs both changed from Wall to Column.
void ObjectEx::setTipTeethInsideExtraColumn(int index, double value, bool inDisplayUnit)
{
    setLoggedExtraLength(supportSet(), "Support Parameter: Tip Teeth Inside Extra Column: ",
                         &SlaSupport::setTeethTipInsideExtraColumn, index, value, inDisplayUnit);
}
void ObjectEx::setTeethTipWidthExtraColumn(int index, double value, bool inDisplayUnit)
{
    setLoggedExtraLength(supportSet(), "Support Parameter: Teeth Tip Width Extra Column: ",
                         &SlaSupport::setTeethTipWidthExtraColumn, index, value, inDisplayUnit);
}
void ObjectEx::setTeethBaseWidthExtraColumn(int index, double value, bool inDisplayUnit)
{
    setLoggedExtraLength(supportSet(), "Support Parameter: Teeth Base Width Extra Column: ",
                         &SlaSupport::setTeethBaseWidthExtraColumn, index, value, inDisplayUnit);
}
void ObjectEx::setTeethHeightExtraColumn(int index, double value, bool inDisplayUnit)
{
    setLoggedExtraLength(supportSet(), "Support Parameter: Teeth Height Extra Column: ",
                         &SlaSupport::setTeethHeightExtraColumn, index, value, inDisplayUnit);
}
void ObjectEx::setTeethIntervalExtraColumn(int index, double value, bool inDisplayUnit)
{
    setLoggedExtraLength(supportSet(), "Support Parameter: Teeth Interval Extra Column: ",
                         &SlaSupport::setTeethIntervalExtraColumn, index, value, inDisplayUnit);
}

// --- columns -------------------------------------------------------------------------------------

void ObjectEx::setNumberOfPointBranch(int index, int count)
{
    // Value is deduced as int, so the count never passes through double. A call with index 2 and
    // count 3 logs the value 3 with ID 2, then calls setPointBranchCount(2, 3). No range is
    // applied here: zero or a negative count reaches the set as it is.
    setLoggedSupportValue(supportSet(), "Support Parameter: Number of Point Branch: ", &SlaSupport::setPointBranchCount,
                          index, count);
}
void ObjectEx::setMaxLengthOfPointBranch(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSet(), "Support Parameter: Max Length Of Point Branch: ",
                           &SlaSupport::setMaxPointBranchLength, index, value, inDisplayUnit);
}
void ObjectEx::setCreateBoundaryOfPointSupport(int index, bool on)
{
    // The set is fetched through supportSetKnowingIndex before the helper runs. Should that answer
    // null, the line is still written, since the helper logs before it tests the pointer, and no
    // value is set.
    setLoggedSupportValue(supportSetKnowingIndex(supportSet(), index), "Support Parameter: Create Boundary of Point Support: ",
                          &SlaSupport::setCreatePointBoundary, index, on);
}
void ObjectEx::setMinSurfaceHeightToCreatePointBorder(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSet(), "Support Parameter: Min Surface Height To Create Point Border: ",
                           &SlaSupport::setMinSurfaceHeightPointBorder, index, value, inDisplayUnit);
}
// The type travels as a plain int and the log shows that number, not a name. It is not compared
// with the known types before it goes to the set.
void ObjectEx::setPointSupportType(int index, int type)
{
    setLoggedSupportValue(supportSet(), "Support Parameter: Point Support Type: ", &SlaSupport::setPointSupportType,
                          index, type);
}
// This and the two setters below pass radii on as radii. A caller that holds a diameter halves it
// first.
void ObjectEx::setSupportPointTeethRadius(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSet(), "Support Parameter: Support Point Teeth Radius: ",
                           &SlaSupport::setPointTeethRadius, index, value, inDisplayUnit);
}
void ObjectEx::setSupportPointTopRadius(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSet(), "Support Parameter: Support Point Top Radius: ",
                           &SlaSupport::setPointTopRadius, index, value, inDisplayUnit);
}
void ObjectEx::setSupportPointBottomRadius(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSet(), "Support Parameter: Support Point Bottom Radius: ",
                           &SlaSupport::setPointBottomRadius, index, value, inDisplayUnit);
}
void ObjectEx::setColumnInsideObject(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSet(), "Support Parameter: Column Inside Object: ", &SlaSupport::setColumnInsideObject,
                           index, value, inDisplayUnit);
}
// Logged with teeth height in lower case, so a case-sensitive search of the log for Teeth Height
// does not find it.
void ObjectEx::setColumnTeethHeight(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSet(), "Support Parameter: Column teeth height: ", &SlaSupport::setColumnTeethHeight,
                           index, value, inDisplayUnit);
}

// --- walls' cross lines ----------------------------------------------------------------------------

void ObjectEx::setMinWidthOfCrossLine(int index, double value, bool inDisplayUnit)
{
    // The three cross line setters choose their set by index, as setCreateBoundaryOfPointSupport
    // does, so an index that yields no set ends after the log line.
    setLoggedSupportLength(supportSetKnowingIndex(supportSet(), index), "Support Parameter: Min Width Of Cross Line: ",
                           &SlaSupport::setMinCrossLineWidth, index, value, inDisplayUnit);
}
// Minimum and maximum arrive in separate calls and are not compared here; a minimum above the
// maximum is passed on as given.
void ObjectEx::setMaxWidthOfCrossLine(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSetKnowingIndex(supportSet(), index), "Support Parameter: Max Width Of Cross Line: ",
                           &SlaSupport::setMaxCrossLineWidth, index, value, inDisplayUnit);
}
void ObjectEx::setIntervalCrossLine(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSetKnowingIndex(supportSet(), index), "Support Parameter: Interval Cross Line: ",
                           &SlaSupport::setCrossLineInterval, index, value, inDisplayUnit);
}

// --- shorings ----------------------------------------------------------------------------------------

void ObjectEx::setMaxLengthGusset(int index, double value, bool inDisplayUnit)
{
    // The two gusset lengths also go through supportSetKnowingIndex, and like the cross line
    // widths they are not compared with each other.
    setLoggedSupportLength(supportSetKnowingIndex(supportSet(), index), "Support Parameter: Max Length Gusset: ",
                           &SlaSupport::setMaxGussetLength, index, value, inDisplayUnit);
}
void ObjectEx::setMinLengthGusset(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSetKnowingIndex(supportSet(), index), "Support Parameter: Min Length Gusset: ",
                           &SlaSupport::setMinGussetLength, index, value, inDisplayUnit);
}
// From here on the gusset setters take supportSet() directly, so the index reaches SlaSupport
// without the step through supportSetKnowingIndex.
void ObjectEx::setGussetNotch(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSet(), "Support Parameter: Gusset Notch: ", &SlaSupport::setGussetNotch, index, value,
                           inDisplayUnit);
}
void ObjectEx::setGussetInterval(int index, double value, bool inDisplayUnit)
{
    setLoggedSupportLength(supportSet(), "Support Parameter: Gusset Interval: ", &SlaSupport::setGussetInterval, index,
                           value, inDisplayUnit);
}
void ObjectEx::setGussetAngle(int index, double degrees)
{
    setLoggedSupportValue(supportSet(), "Support Parameter: Gusset Angle: ", &SlaSupport::setGussetAngle, index,
                          degrees);
}

// --- the surface's type, its rebuild and the lock ---------------------------------------------------

int ObjectEx::setSupportType(int index, int type)
{
    // Logged separately because the steps below need the set themselves, and because
    // setLoggedSupportValue would drop the answer that this method returns.
    logSupportParameterLine("Support Parameter: Support Type: ", type, index);
    SlaSupport *set = supportSet();
    // Without a set the answer is 0, and the current id stays as it was.
    if (!set)
        return 0;
    // A tree surface set to None leaves the list, so the current id would name another.
    if (type == SupportSurface::TypeNone && set->surfaceSupportType(index) == SupportSurface::TypeTreeColumn)
        m_currentSupportSurfaceId = -1;
    // Has to follow the test above, which reads the surface's old type. The reset does not depend
    // on index being the current id: with a tree surface at 2 and a current id of 5, TypeNone for
    // 2 first turns the id into -1, then the set is called.
    return set->setSurfaceSupportType(index, type);
}

// Works on the current surface, not on one the caller names, so the id has to be chosen before the
// call.
void ObjectEx::updateSupport()
{
    // After setSupportType has removed a tree surface this id is -1, and it is logged and passed
    // on like any other.
    VLOG_AT(VLOG::Info) << "Support Parameter: Update Support " << m_currentSupportSurfaceId << " ####";
    if (SlaSupport *set = supportSet())
        set->updateSurfaceSupport(m_currentSupportSurfaceId);
}

// Answers whether the user may release the lock by hand and changes nothing in the object. message
// is written just when the answer is false; after true it still holds what the caller had in it.
bool ObjectEx::canUnlock(QString &message) const
{
    if (!isInSupportTab())
        return true;
    // The English text is the lookup key within the context ObjectEx. A change to either, even to
    // the line break, loses the existing translations, and the English text is shown in their
    // place.
    message = QCoreApplication::translate(
        "ObjectEx", "You can not unlock this object manually.\nClose support generation to unlock the object.");
    return false;
}
