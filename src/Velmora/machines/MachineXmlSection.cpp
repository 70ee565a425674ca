/*
 * Drives a token loop whose closing readNext also passes the end tag that a text-reading callback
 * leaves current.
 */
#include "MachineXmlSection.h"

void readMachineXmlSection(QXmlStreamReader &reader, const std::function<void(const QStringRef &name)> &takeKey)
{
    while (!reader.atEnd()) {
        if (reader.isEndElement()) {
            reader.readNext();
            return;
        }
        if (reader.isStartElement())
            takeKey(reader.name());
        reader.readNext();
    }
}
