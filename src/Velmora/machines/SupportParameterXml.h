#pragma once

#include "SupportParameterSet.h"

class QXmlStreamReader;
class QXmlStreamWriter;

// The section Support of "machine.xml": the stored members of a printer's support parameter
// set, in three groups (General, ConfigTypes, Parameters with one block per support kind).
// shoringMinSurfaceHeight and columnMinRibLength are not stored: reading leaves them alone.

// Writes the whole section after Platform; always true (errors of the entry are judged there).
bool writeSupportParameterSet(QXmlStreamWriter &writer, const SupportParameterSet &set);

// Reads the section with its start tag current. Never fails by itself: a missing group, block
// or element, or a value that does not convert, leaves its members unchanged, and XML errors
// stay on the reader for the document reader to judge.
bool readSupportParameterSet(QXmlStreamReader &reader, SupportParameterSet &set);
