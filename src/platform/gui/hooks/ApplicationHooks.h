#pragma once
// What a toolkit does for the application object: its settings for a
// program of its own, its loop, and its error box.

#include "Application.h"

namespace ApplicationHooks {

// The toolkit's settings for the program, once, before any window.
void Initialize(TApplication& application);
// Shows the main form and runs the loop until Terminate; returns the exit
// code.
int RunLoop(TApplication& application, TForm* mainForm);
// Asks the loop to end once it gets back to it.
void Terminate(TApplication& application);
// Handles the messages pending now, worker threads' Synchronize requests
// among them, and returns.
void ProcessMessages(TApplication& application);
// A modal error box with the caption and the text.
void ShowErrorBox(TApplication& application, const std::string& caption, const std::string& text);
// The program's name as the desktop knows it, for a caption when the
// program has no title.
std::string ProgramName(const TApplication& application);

}  // namespace ApplicationHooks
