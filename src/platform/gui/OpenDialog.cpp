/*
 * Takes the chosen path from one hook shared by all dialogs when set, otherwise from the toolkit's
 * dialog.
 */
#include "OpenDialog.h"

#include "Application.h"
#include "hooks/OpenDialogHooks.h"

namespace {
TOpenDialog::TAnswerBytes answerBytesHook;
}  // namespace

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

void TOpenDialog::SetAnswerBytesHook(TAnswerBytes answer)
{
    answerBytesHook = std::move(answer);
}

bool TOpenDialog::Execute()
{
    // Lives until return, so the hook too runs inside the modal scope.
    const TModalScope modal(nullptr);
    if (answerBytesHook) {
        const std::optional<std::string> bytes = answerBytesHook();
        // Leaves before FileName is assigned, keeping the earlier path.
        if (!bytes || bytes->empty())
            return false;
        FileName = *bytes;
        return true;
    }
    return OpenDialogHooks::Execute(*this);
}
