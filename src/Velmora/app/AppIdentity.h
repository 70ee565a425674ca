#pragma once

// The names the program's settings and per-user folders are filed under: the maker, then
// the program.
constexpr char OrganisationName[] = "Tessavo";
constexpr char ApplicationName[] = "Velmora-Demo";
