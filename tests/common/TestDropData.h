#pragma once
// A drag's data as the shell hands it to a drop target: an OLE data object
// of the suites' own that offers either a file list (CF_HDROP, wide paths)
// or only a text (a web address dragged from a browser), and a drive of a
// registered drop target through enter, move and drop.

#include "TestWin32.h"

#include <ole2.h>
// DROPFILES; what it includes still wants the WM_USER that TestWin32.h took
// back.
#ifndef WM_USER
#define WM_USER 0x0400
#include <shlobj.h>
#undef WM_USER
#else
#include <shlobj.h>
#endif

#include <cstring>
#include <string>
#include <vector>

class TestDataObject final : public IDataObject {
public:
    // Files: each a path, UTF-8. Not files: the text alone is offered.
    static TestDataObject* Files(const std::vector<std::string>& paths)
    {
        auto* data = new TestDataObject;
        data->m_files = true;
        for (const std::string& path : paths)
            data->m_paths.push_back(TestUtf16(path));
        return data;
    }
    static TestDataObject* Text(const std::string& text)
    {
        auto* data = new TestDataObject;
        data->m_text = TestUtf16(text);
        return data;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDataObject)) {
            *object = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (QueryGetData(format) != S_OK)
            return DV_E_FORMATETC;
        medium->tymed = TYMED_HGLOBAL;
        medium->pUnkForRelease = nullptr;
        medium->hGlobal = format->cfFormat == CF_HDROP ? fileList() : text();
        return medium->hGlobal ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override
    {
        if (!format || !(format->tymed & TYMED_HGLOBAL))
            return DV_E_TYMED;
        const CLIPFORMAT offered = m_files ? CF_HDROP : CF_UNICODETEXT;
        return format->cfFormat == offered ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override
    {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    TestDataObject() = default;
    ~TestDataObject() = default;

    // DROPFILES, then the paths, each ended by a NUL, the list by another.
    HGLOBAL fileList() const
    {
        std::wstring list;
        for (const std::wstring& path : m_paths)
            list += path + L'\0';
        list += L'\0';
        const SIZE_T size = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
        const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
        if (!memory)
            return nullptr;
        auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
        drop->pFiles = sizeof(DROPFILES);
        drop->fWide = TRUE;
        std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
        GlobalUnlock(memory);
        return memory;
    }
    HGLOBAL text() const
    {
        const SIZE_T size = (m_text.size() + 1) * sizeof(wchar_t);
        const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
        if (!memory)
            return nullptr;
        std::memcpy(GlobalLock(memory), m_text.c_str(), size);
        GlobalUnlock(memory);
        return memory;
    }

    ULONG m_references = 1;
    bool m_files = false;
    std::vector<std::wstring> m_paths;
    std::wstring m_text;
};

// The effects a target answered to one drag: on entering, on moving, on the
// drop (which comes whatever the first two said, as from a source that does
// not listen to them).
struct TestDropEffects {
    DWORD enter = DROPEFFECT_NONE;
    DWORD over = DROPEFFECT_NONE;
    DWORD drop = DROPEFFECT_NONE;
};

inline TestDropEffects TestDragAndDrop(IDropTarget* target, IDataObject* data,
                                       DWORD offered = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK)
{
    TestDropEffects effects;
    const POINTL at{100, 100};
    effects.enter = offered;
    target->DragEnter(data, MK_LBUTTON, at, &effects.enter);
    effects.over = offered;
    target->DragOver(MK_LBUTTON, at, &effects.over);
    effects.drop = offered;
    target->Drop(data, 0, at, &effects.drop);
    return effects;
}
