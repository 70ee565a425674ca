/*
 * Gives the support interface neutral default bodies, so a kind overrides just the operations it
 * has and the others can still be called through a base pointer without effect. No state is kept
 * here, so a value set is not read back: after setThickness(0.5), thickness() still answers 0.0
 * unless the kind overrides both.
 */
#include "Support.h"

namespace SupportGen {

Support::~Support() = default;

// 0 matches none of the kind ids 1 to 4, so the checked conversions in SupportKinds give null for
// a support that does not override this.
int Support::kind() const { return 0; }
bool Support::isEdited() const { return false; }
void Support::setEdited(bool) {}
int Support::setThickness(const double &) { return 0; }
double Support::thickness() const { return 0.0; }
int Support::setTeethTipInside(const double &) { return 0; }
double Support::teethTipInside() const { return 0.0; }
int Support::setTeethTipWidth(const double &) { return 0; }
double Support::teethTipWidth() const { return 0.0; }
int Support::setTeethBaseWidth(const double &) { return 0; }
double Support::teethBaseWidth() const { return 0.0; }
int Support::setTeethHeight(const double &) { return 0; }
double Support::teethHeight() const { return 0.0; }
int Support::setTeethInterval(const double &) { return 0; }
double Support::teethInterval() const { return 0.0; }
int Support::setBaseDiamondWidth(const double &) { return 0; }
int Support::setDiamondHeight(const double &) { return 0; }
int Support::setSlopeAngle(const double &) { return 0; }
int Support::setLinkWidth(const double &) { return 0; }
int Support::setBeamWidth(const double &) { return 0; }
double Support::baseDiamondWidth() const { return 0.0; }
double Support::diamondHeight() const { return 0.0; }
double Support::slopeAngle() const { return 0.0; }
double Support::linkWidth() const { return 0.0; }
double Support::beamWidth() const { return 0.0; }
bool Support::containsPoint(const Point3d &) { return false; }
int Support::markAtPoint(const Point3d &) { return 0; }
int Support::toggleMarks() { return 0; }
int Support::markAll() { return 0; }
int Support::unmarkAll() { return 0; }
// 0 tells the caller that nothing was edited.
int Support::deleteMarked() { return 0; }
bool Support::hasVisibleTriangles() const { return false; }
bool Support::touchesPlatform() const { return false; }
int Support::clearGeometry() { return 0; }
int Support::build() { return 0; }
int Support::setBuildFlag() { return 0; }
// Callers must test for null before using the list.
std::vector<SlaTriangle *> *Support::triangles() { return nullptr; }
// Leaves out as it was, without clearing it, so lists gathered from several supports stay whole.
int Support::collectVisibleTriangles(std::vector<SlaTriangle *> &) { return 0; }
int Support::exportGeometry(std::vector<SupportFacet *> &) { return 0; }

} // namespace SupportGen
