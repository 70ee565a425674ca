/*
 * Decides whether the bound object can be written and writes it in binary form, to a file or to
 * any stream; the header writers serve the text save as well. saveBinaryFile opens the file and
 * hands it to saveToStream, which sends the header, the reserved bytes and the records of
 * exportSlcData through one BinaryStreamWriter. writeProblem has to pass before the export uses
 * the slice stack, which it does without testing for null. Layers go out as they stand or are
 * resampled to _layerThickness.
 */
#include "SlcFileHandling.h"

#include "BinaryStreamWriter.h"
#include "FileLog.h"
#include "Matrix4d.h"
#include "Progress.h"
#include "SliceLayer.h"
#include "SliceSampleEntry.h"
#include "SliceStack.h"
#include "StlObject.h"
#include "VStdFile.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#define SLC_LOG(function, ...) writeFileLog(__TIMESTAMP__, __FILE__, __LINE__, function, __VA_ARGS__)

namespace {

constexpr unsigned SavingTask = 16;
// Thicknesses closer than this count as equal: 0.1 as a float and as a double differ by about
// 1.5e-9, which must not start a resampling.
constexpr double ResampleTolerance = 1e-6;

void closeProgress()
{
    callProgressSink(-1, 0, std::wstring(), std::wstring(), std::wstring());
}

// Counts the entries that are not null. The export skips null ones, so its count byte must come
// from here and not from samples.size().
std::size_t liveEntries(const SliceStack &stack)
{
    return static_cast<std::size_t>(
        std::count_if(stack.samples.begin(), stack.samples.end(), [](const SliceSampleEntry *e) { return e; }));
}

bool hasLayer(const SliceStack &stack)
{
    return std::any_of(stack.layers.begin(), stack.layers.end(), [](const SliceLayer *l) { return l; });
}

} // namespace

bool SlcFileHandling::resetHeader()
{
    _header.reset();
    return true;
}

bool SlcFileHandling::writeHeaderText(std::string &out, const SlcHeader &r, const char *lineEnd) const
{
    out += r.text(_stlObj, lineEnd);
    return true;
}

bool SlcFileHandling::writeHeaderFile(const QString &path, const SlcHeader &r) const
{
    VStdFile file(path, VStdFile::WriteBinary);
    std::string text;
    writeHeaderText(text, r, "\r\n");
    // True only when opening, writing and closing all succeed.
    return file.isOpen() && file.write(text.data(), static_cast<std::int64_t>(text.size())) && file.close();
}

int SlcFileHandling::writeSampleTable(BinaryStreamWriter &out, float thickness) const
{
    SlcRecords::writeSampleTable(out, _stlObj ? static_cast<float>(objectMinZ()) : 0.f, thickness);
    return 1;
}

int SlcFileHandling::writeLayer(BinaryStreamWriter &out, const SliceLayer &layer) const
{
    SlcRecords::writeLayer(out, layer, _transform);
    return 1;
}

// Needs a bound object with a slice stack, which writeProblem tests before it calls this. A
// _layerThickness of 0 means the layers stay as they are.
bool SlcFileHandling::resamples() const
{
    const double t0 = _stlObj->sliceStack()->firstLayerThickness();
    return _layerThickness != 0 && std::fabs(_layerThickness - t0) >= ResampleTolerance;
}

// Each test leans on those before it: the stack exists before it is searched, and _layerThickness
// is finite and not negative before it is compared and divided by. The first test that fails
// supplies the text.
std::string SlcFileHandling::writeProblem(bool binary) const
{
    if (!_stlObj || !_stlObj->hasSliceStack())
        return "no object with slice layers to write";
    const SliceStack &stack = *_stlObj->sliceStack();
    if (!hasLayer(stack))
        return "the slice stack holds no layer";
    // A file without an entry could not be read back: its layers would have no thickness.
    if (liveEntries(stack) == 0)
        return "the slice stack has no sample entry";
    if (!binary)
        return std::string();
    if (liveEntries(stack) > SlcRecords::MaxSampleEntries)
        return std::to_string(liveEntries(stack)) + " sample entries do not fit in the count byte of a binary file";
    if (!std::isfinite(_layerThickness) || _layerThickness < 0)
        return "the layer thickness to write, " + std::to_string(_layerThickness)
               + ", is not a finite number of 0 or more";
    if (!resamples())
        return std::string();
    const double t0 = stack.firstLayerThickness();
    // The form !(t0 > 0) refuses a NaN as well as 0 and below; exportSlcData divides by t0.
    if (!(t0 > 0) || !std::isfinite(t0))
        return "the first layer's thickness, " + std::to_string(t0) + ", gives no layer to resample from";
    const double span = objectMaxZ() - objectMinZ();
    // The limit is 16777216. Over a span of 100, a step of 0.1 asks for about 1000 layers and
    // passes, while 0.000001 asks for about 100 million and is refused.
    if (!std::isfinite(span) || span / _layerThickness > MaxResampledLayers)
        return "resampling to " + std::to_string(_layerThickness) + " would write more than "
               + std::to_string(static_cast<long long>(MaxResampledLayers)) + " layers";
    return std::string();
}

int SlcFileHandling::saveBinaryFile()
{
    static const char *const function = "SlcFileHandling::saveBinaryFile";
    // Refused before the file is opened, so that an existing file is not emptied.
    const std::string problem = writeProblem(true);
    if (!problem.empty()) {
        SLC_LOG(function, "ERROR: %s", problem.c_str());
        return 0;
    }
    VStdFile file;
    if (!file.open(_filePath, VStdFile::WriteBinary)) {
        SLC_LOG(function, "ERROR: cannot write %s", _filePath.toUtf8().constData());
        return 0;
    }
    // saveToStream logs its own failures, so only the closing is reported here.
    if (saveToStream(&file) != 1)
        return 0;
    if (!file.close()) {
        SLC_LOG(function, "ERROR: writing %s fell short", _filePath.toUtf8().constData());
        return 0;
    }
    return 1;
}

int SlcFileHandling::saveToStream(VBaseStream *stream)
{
    static const char *const function = "SlcFileHandling::saveToStream";
    std::string problem = stream ? writeProblem(true) : "no stream to write to";
    if (!problem.empty()) {
        SLC_LOG(function, "ERROR: %s", problem.c_str());
        return 0;
    }
    BinaryStreamWriter out(*stream);
    std::string header;
    writeHeaderText(header, _header, "\n");
    out.write(header.data(), header.size());
    out.writeZeros(SlcRecords::ReservedBytes);
    const int exported = exportSlcData(out);
    // finish is called even when the export failed, and the answer is 1 only when both succeed.
    // The stream is not closed here; that is left to the caller.
    if (!out.finish()) {
        SLC_LOG(function, "ERROR: writing %s fell short", _filePath.toUtf8().constData());
        return 0;
    }
    return exported;
}

int SlcFileHandling::exportSlcData(BinaryStreamWriter &out)
{
    static const char *const function = "SlcFileHandling::exportSlcData";
    // Asked again because this method can be called without saveToStream. What follows relies on
    // it: a stack, at least one layer and an entry count that fits in a byte.
    const std::string problem = writeProblem(true);
    if (!problem.empty()) {
        SLC_LOG(function, "ERROR: %s", problem.c_str());
        return 0;
    }
    callProgressSink(-2, SavingTask, _filePath.toStdWString());
    const SliceStack &stack = *_stlObj->sliceStack();
    const double t0 = stack.firstLayerThickness();
    const bool resample = resamples();
    const Matrix4d *m = _transform;
    const auto mapZ = [m](double z) { return static_cast<float>(m ? z * m->m[10] + m->m[14] : z); };

    out.writeByte(static_cast<std::uint8_t>(liveEntries(stack)));
    for (const SliceSampleEntry *e : stack.samples) {
        if (!e)
            continue;
        // When resampling, every entry takes the new thickness and keeps its own lowest z.
        const double thickness = resample ? double(_layerThickness) : double(e->layerThickness);
        const float entry[4] = {mapZ(e->minZ), static_cast<float>(m ? thickness * m->m[10] : thickness),
                                e->lineWidthCompensation, e->reserved};
        out.write(entry, sizeof entry);
    }
    const std::size_t count = stack.layers.size();
    if (!resample) {
        for (std::size_t i = 0; i < count; ++i) {
            if (stack.layers[i])
                writeLayer(out, *stack.layers[i]);
            reportProgress(static_cast<int>(i), static_cast<int>(count));
        }
    } else {
        // Heights are counted, not summed: adding a float step stalls below the float's
        // precision. Heights at or above the top layer take the top layer.
        const double bottom = objectMinZ();
        const double top = objectMaxZ();
        // With bottom 0, top 1, t0 0.5 and a step of 0.25 this gives 4, so five heights are
        // written; 0.75 takes layer 1, as floor(0.75 / 0.5) = 1.
        const auto steps = static_cast<std::int64_t>(std::floor((top - bottom) / _layerThickness));
        try {
            for (std::int64_t i = 0; i <= steps; ++i) {
                const double z = bottom + static_cast<double>(i) * _layerThickness;
                if (z > top)
                    break;
                const double below = std::floor((z - bottom) / t0);
                // Clamped while still a double, because converting one that is out of range to an
                // integer is undefined. count is at least 1 here, so count - 1 does not wrap.
                const auto index = static_cast<std::size_t>(std::clamp<double>(below, 0, double(count - 1)));
                const SliceLayer *source = stack.layers[index];
                if (!source)
                    continue;
                // One source layer may serve several heights and the stack must stay unchanged, so
                // a copy gets the new height. It is set unmapped, since writeLayer applies
                // _transform.
                const std::unique_ptr<SliceLayer> copy(source->clone());
                copy->z = static_cast<float>(z);
                writeLayer(out, *copy);
                reportProgress(static_cast<int>(i), static_cast<int>(steps + 1));
            }
        } catch (const std::bad_alloc &) {
            SLC_LOG(function, "-ERROR###");
            closeProgress();
            // Leaves without an end mark; saveToStream still finishes the stream and passes the 0
            // on.
            return 0;
        }
    }
    // A height where the next layer's would be, then the end mark in place of its boundary count.
    out.writeFloat(mapZ(objectMaxZ()));
    out.writeUint32(SlcRecords::EndMark);
    closeProgress();
    return 1;
}
