// The open dialog as the system's own (GetOpenFileNameW): one filter list, no
// demand that the file or its folder exist, the last chosen path in the name
// box, and the current folder left as it was.

#include "OpenDialog.h"
#include "hooks/OpenDialogHooks.h"

#include "Controls.h"
#include "Form.h"
#include "Win32Backend.h"
#include "Win32Native.h"

#include <commdlg.h>

namespace {

TWin32OpenDialogAnswer answerHook;

// "description|patterns|..." as the dialog takes it: each part ended by a
// NUL, the list by a second one.
std::wstring filterList(const std::string& filter)
{
    if (filter.empty())
        return {};
    std::wstring list = Utf16(filter);
    for (wchar_t& c : list)
        if (c == L'|')
            c = L'\0';
    list.push_back(L'\0');
    list.push_back(L'\0');
    return list;
}

}  // namespace

void SetOpenDialogAnswerHook(TWin32OpenDialogAnswer answer)
{
    answerHook = std::move(answer);
}

bool OpenDialogHooks::Execute(TOpenDialog& from)
{
    const std::wstring filter = filterList(from.Filter);
    const std::wstring title = Utf16(from.Title);
    // Room for any path the system allows; the last choice is offered again.
    std::wstring file(32768, L'\0');
    const std::wstring last = Utf16(from.FileName);
    file.replace(0, std::min(last.size(), file.size() - 1), last.substr(0, file.size() - 1));

    auto* ownerControl = dynamic_cast<TControl*>(from.Owner());
    TForm* ownerForm = ownerControl ? GetParentForm(ownerControl) : nullptr;

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = ownerForm ? ownerForm->Handle() : nullptr;
    dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;

    std::optional<std::wstring> answer;
    if (answerHook) {
        answer = answerHook(dialog);
    } else if (GetOpenFileNameW(&dialog)) {
        answer = std::wstring(file.c_str());
    }
    if (!answer || answer->empty())
        return false;
    from.FileName = Utf8(*answer);
    return true;
}
