// Files dropped on a form: an OLE drop target registered for the form's
// window, so that the system's drag shows its own "no drop" cursor over a
// window that would refuse the drop. The system looks for a target from the
// window under the cursor up through its parents, so the form's target
// serves every control on it.

#include "Form.h"

#include "Win32Backend.h"
#include "Win32Native.h"
#include "hooks/FormHooks.h"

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

TDropActions actionsOf(DWORD effects)
{
    return ((effects & DROPEFFECT_COPY) ? daCopy : daNone) | ((effects & DROPEFFECT_MOVE) ? daMove : daNone)
           | ((effects & DROPEFFECT_LINK) ? daLink : daNone);
}

DWORD effectOf(TDropActions action)
{
    return action == daCopy ? DROPEFFECT_COPY : action == daLink ? DROPEFFECT_LINK : DROPEFFECT_NONE;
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
        m_paths.reset();
        *effect = m_form ? effectOf(m_form->DoDropFiles(pathsOf(data), actionsOf(*effect))) : DROPEFFECT_NONE;
        return S_OK;
    }

private:
    DWORD answer(DWORD offered)
    {
        return m_form ? effectOf(m_form->DoDragFiles(m_paths, actionsOf(offered))) : DROPEFFECT_NONE;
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

void FormHooks::ApplyAcceptFiles(TForm& form, bool accept)
{
    const HWND window = TNative::hwnd(&form);
    FormDropTarget* target = targetOf(&form);
    if (accept == (target != nullptr))
        return;
    if (accept) {
        target = new FormDropTarget(&form);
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

IDropTarget* Win32DropTarget(const TForm* form)
{
    return targetOf(form);
}
