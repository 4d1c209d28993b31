#pragma once
// The file-open dialog: one file at a time, a filter list written as
// "description|patterns|description|patterns", no demand that the named file
// exist, and the path chosen last offered again in the name box.

#include "Classes.h"

#include <functional>
#include <optional>
#include <string>

class TOpenDialog : public TComponent {
public:
    // The dialog belongs to the owner's window when the owner is a control.
    explicit TOpenDialog(TComponent* owner);

    std::string Filter;
    std::string Title;  // empty: the dialog's own title
    // The chosen path, as the file system spells it (bytes on POSIX systems);
    // kept between uses.
    std::string FileName;

    // Shows the dialog modally; true when a file was chosen (FileName holds it),
    // false when the user cancelled (FileName unchanged).
    bool Execute();

    // Test seam: when set, Execute builds no dialog and takes the path the
    // function returns, exactly as given (a name that is not valid UTF-8
    // included), or a cancel for no answer or an empty one.
    using TAnswerBytes = std::function<std::optional<std::string>()>;
    static void SetAnswerBytesHook(TAnswerBytes answer);
};
