// Files dropped on a form: an OLE drop target registered for the form's
// window, so that the system's drag shows its own "no drop" cursor over a
// window that would refuse the drop. The system looks for a target from the
// window under the cursor up through its parents, so the form's target
// serves every control on it.

#include "Form.h"

#include "Application.h"
#include "Win32Backend.h"
#include "Win32Native.h"

#include <ole2.h>
#include <shellapi.h>

#include <optional>
#include <stdexcept>

namespace {

constexpr wchar_t TargetProperty[] = L"QuorvelDropTarget";

// The paths of the files a drag carries, or none when it carries anything
// else: only the shell's file list (CF_HDROP) names files of the file system.
std::optional<std::vector<std::string>> pathsOf(IDataObject* data)
{
    if (!data)
        return std::nullopt;
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (FAILED(data->GetData(&format, &medium)))
        return std::nullopt;
    std::optional<std::vector<std::string>> paths;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        const auto drop = static_cast<HDROP>(medium.hGlobal);
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        paths.emplace();
        for (UINT i = 0; i < count && paths; ++i) {
            const UINT length = DragQueryFileW(drop, i, nullptr, 0);
            std::wstring path(length + 1, L'\0');
            DragQueryFileW(drop, i, path.data(), length + 1);
            path.resize(length);
            try {
                paths->push_back(Utf8(path));
            } catch (const std::range_error&) {
                paths.reset();
            }
        }
        if (paths && paths->empty())
            paths.reset();
    }
    ReleaseStgMedium(&medium);
    return paths;
}

// Copy, or a link where the source offers no copy; never a move, which
// would tell the source to delete what the window only reads.
DWORD effectAllowed(DWORD offered)
{
    if (offered & DROPEFFECT_COPY)
        return DROPEFFECT_COPY;
    if (offered & DROPEFFECT_LINK)
        return DROPEFFECT_LINK;
    return DROPEFFECT_NONE;
}

class FormDropTarget final : public IDropTarget {
public:
    explicit FormDropTarget(TForm* form) : m_form(form) {}

    // The form goes; calls still on their way find none.
    void Detach() { m_form = nullptr; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropTarget)) {
            *object = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_references)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&m_references);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override
    {
        if (!effect)
            return E_INVALIDARG;
        m_paths = pathsOf(data);
        *effect = answer(*effect);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override
    {
        if (!effect)
            return E_INVALIDARG;
        // Asked again: the file may have gone meanwhile.
        *effect = answer(*effect);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override
    {
        m_paths.reset();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override
    {
        if (!effect)
            return E_INVALIDARG;
        m_paths = pathsOf(data);
        *effect = answer(*effect);
        const std::optional<std::vector<std::string>> paths = std::move(m_paths);
        m_paths.reset();
        if (*effect != DROPEFFECT_NONE && m_form && m_form->OnDropFiles) {
            TForm* form = m_form;
            CallHandler([&] { form->OnDropFiles(form, *paths); });
        }
        return S_OK;
    }

private:
    DWORD answer(DWORD offered)
    {
        const DWORD effect = effectAllowed(offered);
        if (effect == DROPEFFECT_NONE || !m_form || !m_form->AcceptFiles() || !m_paths || !m_form->OnDragFiles)
            return DROPEFFECT_NONE;
        // A window disabled by a modal one takes no drop, as it takes no click.
        if (!IsWindowEnabled(TNative::hwnd(m_form)))
            return DROPEFFECT_NONE;
        bool takes = false;
        TForm* form = m_form;
        if (!CallHandler([&] { takes = form->OnDragFiles(form, *m_paths); }))
            takes = false;
        return takes ? effect : DROPEFFECT_NONE;
    }

    LONG m_references = 1;
    TForm* m_form;
    std::optional<std::vector<std::string>> m_paths;
};

FormDropTarget* targetOf(const TForm* form)
{
    return static_cast<FormDropTarget*>(GetPropW(TNative::hwnd(form), TargetProperty));
}

}  // namespace

void TForm::SetAcceptFiles(bool accept)
{
    const HWND window = TNative::hwnd(this);
    FormDropTarget* target = targetOf(this);
    if (accept == (target != nullptr))
        return;
    if (accept) {
        target = new FormDropTarget(this);
        const HRESULT result = RegisterDragDrop(window, target);
        if (FAILED(result)) {
            target->Release();
            throw std::runtime_error("Cannot take files dropped on a window: " + SystemErrorText(result));
        }
        SetPropW(window, TargetProperty, target);
    } else {
        RevokeDragDrop(window);
        RemovePropW(window, TargetProperty);
        target->Detach();
        target->Release();
    }
}

bool TForm::AcceptFiles() const
{
    return targetOf(this) != nullptr;
}

IDropTarget* Win32DropTarget(const TForm* form)
{
    return targetOf(form);
}
