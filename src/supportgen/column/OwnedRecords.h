#pragma once

#include <vector>

namespace SupportGen {

// Deletes every record a support owns through the list and empties the list.
template <typename Record>
void deleteRecords(std::vector<Record *> &records)
{
    for (Record *record : records)
        delete record;
    records.clear();
}

} // namespace SupportGen
