#pragma once
// The file-open dialog: one file at a time, a filter list written as
// "description|patterns|description|patterns", no demand that the named file
// exist, and the path chosen last offered again in the name box.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QFileDialog;

class TOpenDialog : public QObject {
public:
    explicit TOpenDialog(QObject* owner);

    QString Filter;
    QString Title;  // empty: the dialog's own title
    // The chosen path as file-system bytes; kept between uses.
    std::string FileName;

    // Shows the dialog modally; true when a file was chosen (FileName holds it),
    // false when the user cancelled (FileName unchanged).
    bool Execute();

    // Test seam: when set, Execute prepares the dialog as for showing it, hands
    // it to the answer function instead of showing it, and takes the path the
    // function returns, or a cancel for an empty answer.
    using TAnswer = std::function<std::optional<QString>(QFileDialog& dialog)>;
    static void SetAnswerHook(TAnswer answer);
    // A leaner seam that answers with file-system bytes, taken into FileName
    // as they are (a name that is not valid UTF-8 cannot travel through a
    // QString: it decodes to replacement characters), and builds no dialog at
    // all, which costs tens of milliseconds, for tests that start thousands of
    // jobs. Takes precedence when set.
    using TAnswerBytes = std::function<std::optional<std::string>()>;
    static void SetAnswerBytesHook(TAnswerBytes answer);

private:
    void prepare(QFileDialog& dialog) const;
};
