#pragma once

#include <cstdint>

// The few COM types the thumbnail libraries speak, as a layer of their own: the shell hands
// a provider its file through these interfaces and takes a bitmap back. The structs are
// abstract and keep the slot order of the platform's interfaces, so that an object is laid
// out as a caller of the platform expects; only the slots the libraries use are present.

using HRESULT = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using BOOL = std::int32_t;
using WCHAR = char16_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT CLASS_E_NOAGGREGATION = HRESULT(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = HRESULT(0x80040111u);
constexpr HRESULT STG_E_INVALIDFUNCTION = HRESULT(0x80030001u);
constexpr HRESULT STG_E_READFAULT = HRESULT(0x8003001Eu);

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_PARAMETER = 87;

// A Win32 error as an HRESULT: a positive error e becomes 0x8007xxxx with e's low 16 bits;
// 0 and negative values (already HRESULTs) stay as they are.
constexpr HRESULT hresultFromWin32(LONG error)
{
    return error > 0 ? HRESULT(0x80070000u | (std::uint32_t(error) & 0xFFFFu)) : error;
}

struct GUID
{
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID &;
using REFCLSID = const CLSID &;

constexpr bool operator==(const GUID &a, const GUID &b)
{
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.data4[i] != b.data4[i])
            return false;
    return true;
}
constexpr bool operator!=(const GUID &a, const GUID &b) { return !(a == b); }

constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IThumbnailProvider = {0xE357FCCD, 0xA995, 0x4576, {0xB0, 0x1F, 0x23, 0x46, 0x30, 0x15, 0x4E, 0x96}};
constexpr IID IID_IInitializeWithStream = {0xB824B49D, 0x22AC, 0x4161, {0xAC, 0x8A, 0x99, 0x16, 0xE8, 0xFA, 0x3F, 0x7F}};
constexpr IID IID_IObjectWithSite = {0xFC4801A3, 0x2BA9, 0x11CF, {0xA2, 0x29, 0x00, 0xAA, 0x00, 0x3D, 0x73, 0x52}};

// Objects are destroyed through their own Release, never through an interface pointer, so
// the interfaces have no virtual destructor (which would take a slot).
struct IUnknown
{
    virtual HRESULT QueryInterface(REFIID iid, void **object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

struct IClassFactory : IUnknown
{
    virtual HRESULT CreateInstance(IUnknown *outer, REFIID iid, void **object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};

// The statistics of a stream: only its size is read.
struct STATSTG
{
    WCHAR *name;
    DWORD type;
    std::uint64_t size;
};
constexpr DWORD STATFLAG_NONAME = 1;

struct IStream : IUnknown
{
    // Up to byteCount bytes into buffer; *bytesRead (when not null) the number read. S_OK
    // also for a short read at the end of the stream.
    virtual HRESULT Read(void *buffer, ULONG byteCount, ULONG *bytesRead) = 0;
    virtual HRESULT Stat(STATSTG *statistics, DWORD flags) = 0;

protected:
    ~IStream() = default;
};

struct Bitmap;
using HBITMAP = Bitmap *;

enum WTS_ALPHATYPE : std::uint32_t { WTSAT_UNKNOWN = 0, WTSAT_RGB = 1, WTSAT_ARGB = 2 };

struct IThumbnailProvider : IUnknown
{
    virtual HRESULT GetThumbnail(UINT edge, HBITMAP *bitmap, WTS_ALPHATYPE *alpha) = 0;

protected:
    ~IThumbnailProvider() = default;
};

struct IInitializeWithStream : IUnknown
{
    virtual HRESULT Initialize(IStream *stream, DWORD mode) = 0;

protected:
    ~IInitializeWithStream() = default;
};

struct IObjectWithSite : IUnknown
{
    virtual HRESULT SetSite(IUnknown *site) = 0;
    virtual HRESULT GetSite(REFIID iid, void **site) = 0;

protected:
    ~IObjectWithSite() = default;
};
