#pragma once

#include "ComTypes.h"

// The registry the servers register in: keys are backslash-separated paths under a
// predefined root, compared without regard to case; a key holds named values, the value of
// a null (or empty) name being the key's default value. Errors are Win32 codes.
enum class HKEY { ClassesRoot, CurrentUser, LocalMachine };
constexpr HKEY HKEY_CLASSES_ROOT = HKEY::ClassesRoot;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

class Registry
{
public:
    virtual ~Registry() = default;

    // Stores the value, creating the key and every key above it that is missing.
    // ERROR_SUCCESS or the error.
    virtual LONG setValue(HKEY root, const WCHAR *subkey, const WCHAR *valueName, DWORD type, const void *data,
                          DWORD byteCount) = 0;
    // Deletes the key with every key below it and their values. ERROR_FILE_NOT_FOUND when
    // the key is not there.
    virtual LONG deleteTree(HKEY root, const WCHAR *subkey) = 0;
};
