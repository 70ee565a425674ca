#pragma once

// The thumbnail libraries' diagnostic texts all pass through here and are discarded: a
// library that runs inside the desktop's processes writes nowhere. The arguments are the
// values a text's %1, %2, ... stand for; nothing is formatted.
template <typename... Values>
inline void trace(const char *, const Values &...)
{
}
