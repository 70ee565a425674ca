#include "FuzzSupport.h"
#include "MachineDefinition.h"

#include <QBuffer>
#include <QByteArray>

// The printer definition reader: the bytes as a "machine.xml" document and as a package. A
// definition that reads writes a document that reads back to the same document, and one that
// loaded saves a package that loads back equal.
namespace {

bool readMachineXmlBytes(MachineDefinition &definition, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return definition.readMachineXml(buffer);
}

void checkDocumentRoundTrip(const MachineDefinition &definition)
{
    const QByteArray written = definition.machineXmlDocument();
    MachineDefinition back;
    requireOf(readMachineXmlBytes(back, written), "a written document reads");
    requireOf(back.machineXmlDocument() == written, "a written document reads back equal");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    {
        MachineDefinition definition;
        if (readMachineXmlBytes(definition, bytes))
            checkDocumentRoundTrip(definition);
    }
    const QString path = writeFuzzInput(data, size, "vpl");
    MachineDefinition definition;
    int code = -1;
    const bool loaded = definition.load(path, true, &code);
    requireOf(loaded == (code == 0) && (code == 0 || code == 1 || code == 2), "the load reports its outcome");
    if (!loaded)
        return 0;
    checkDocumentRoundTrip(definition);
    // The package is named after the scratch file, so the save replaces the input.
    requireOf(definition.save(false), "a loaded definition saves");
    MachineDefinition back;
    requireOf(back.load(definition.packagePath(), true), "a saved package loads");
    requireOf(back.machineXmlDocument() == definition.machineXmlDocument(), "a saved package loads back equal");
    return 0;
}
