#pragma once

#include <QStringRef>
#include <QXmlStreamReader>

#include <functional>

// The loop every section of "machine.xml" is read with, entered with the section's start tag
// current: each start tag is offered to takeKey (which reads the element's text or attributes
// when the name is one of its keys), then one token is passed; the first end tag that is met
// is passed as well and ends the section. An element that is no key is stepped over token by
// token, so its own end tag ends the section early, as the stored documents expect.
void readMachineXmlSection(QXmlStreamReader &reader, const std::function<void(const QStringRef &name)> &takeKey);
