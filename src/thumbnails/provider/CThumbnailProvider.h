#pragma once

#include "Bitmap.h"
#include "ComTypes.h"
#include "ErrorPicture.h"
#include "InterfaceTable.h"
#include "RefCount.h"
#include "ThumbnailRenderer.h"
#include "Trace.h"

// The COM object that draws the thumbnail of one file. The shell hands it the file's
// content as a stream (Initialize), which it reads whole into its reader and prepares
// there; it may give it a site; then it asks for square pictures (GetThumbnail), each
// rendered afresh from the prepared model: the model in grey on a transparent background,
// or, when the content cannot be used, the library's error text in red.
//
// Library (ThumbnailLibraries.h) names the reader and the error text; everything else is
// the same for both libraries. No exception leaves an operation: an allocation that fails
// ends as a failed result (no bitmap) or as content not loaded.
template <typename Library>
class CThumbnailProvider final : public IThumbnailProvider, public IObjectWithSite, public IInitializeWithStream
{
public:
    using Reader = typename Library::Reader;

    CThumbnailProvider()
    {
        trace("CThumbnailProvider::CThumbnailProvider() \n");
        ModuleObjects::add();
    }

    CThumbnailProvider(const CThumbnailProvider &) = delete;
    CThumbnailProvider &operator=(const CThumbnailProvider &) = delete;

    // Searched in this order; IUnknown is answered with the stream interface.
    HRESULT QueryInterface(REFIID iid, void **object) override
    {
        const InterfaceEntry table[] = {{&IID_IInitializeWithStream, static_cast<IInitializeWithStream *>(this)},
                                        {&IID_IThumbnailProvider, static_cast<IThumbnailProvider *>(this)},
                                        {&IID_IObjectWithSite, static_cast<IObjectWithSite *>(this)}};
        return searchInterfaceTable(table, iid, object);
    }

    ULONG AddRef() override { return m_references.increment(); }

    ULONG Release() override { return m_references.release(this); }

    // Holds one reference on the site while it is stored. Always S_OK.
    HRESULT SetSite(IUnknown *site) override
    {
        if (m_site)
            m_site->Release();
        m_site = site;
        if (m_site)
            m_site->AddRef();
        return S_OK;
    }

    // The site's own answer, or E_NOINTERFACE (the out pointer left as it is) with no site.
    HRESULT GetSite(REFIID iid, void **site) override
    {
        return m_site ? m_site->QueryInterface(iid, site) : E_NOINTERFACE;
    }

    // S_FALSE when the stream's statistics cannot be had (what was loaded before stays);
    // otherwise S_OK, content loaded or not. The stream is not kept.
    HRESULT Initialize(IStream *stream, DWORD) override
    {
        trace("CThumbnailProvider::Initialize \n");
        STATSTG statistics{};
        if (!stream || stream->Stat(&statistics, STATFLAG_NONAME) != S_OK)
            return S_FALSE;
        try {
            m_loaded = m_reader.readStream(stream);
            if (!m_loaded)
                return S_OK;
            if (m_reader.binary()) {
                trace("Binary file: \n");
                m_reader.prepareForRenderBinary();
            } else {
                trace("Text file: \n");
                m_reader.prepareForRenderAscii();
            }
        } catch (...) {
            m_loaded = false;
        }
        return S_OK;
    }

    // The picture edge × edge as a bitmap the caller frees, alpha not premultiplied
    // (*alpha is WTSAT_ARGB whatever happens). E_NOTIMPL with a null bitmap when no
    // picture could be made; E_POINTER for a null out pointer.
    HRESULT GetThumbnail(UINT edge, HBITMAP *bitmap, WTS_ALPHATYPE *alpha) override
    {
        if (!bitmap || !alpha)
            return E_POINTER;
        *bitmap = nullptr;
        *alpha = WTSAT_ARGB;
        trace("CThumbnailProvider::GetThumbnail() Size: %1 \n", edge);
        try {
            if (m_loaded && m_reader.valid()) {
                const ThumbnailScene scene{m_reader.bounds(), [this](PrimitiveSink &sink) { m_reader.render(sink); }};
                *bitmap = createBitmap(renderThumbnail(scene, edge));
                trace(*bitmap ? "Ok: get image\n" : "Failed: get image\n");
            } else {
                trace(Library::ErrorText);
                *bitmap = createBitmap(errorPicture(edge, Library::ErrorText), true);
            }
        } catch (...) {
            deleteBitmap(*bitmap);
            *bitmap = nullptr;
        }
        return *bitmap ? S_OK : E_NOTIMPL;
    }

    const Reader &reader() const { return m_reader; }
    bool loaded() const { return m_loaded; }

private:
    friend class RefCount;
    ~CThumbnailProvider()
    {
        trace("CThumbnailProvider::~CThumbnailProvider() -------------------------------------------------\n");
        if (m_site)
            m_site->Release();
        m_site = nullptr;
        ModuleObjects::release();
    }

    RefCount m_references;
    IUnknown *m_site = nullptr;
    Reader m_reader;
    bool m_loaded = false;
};
