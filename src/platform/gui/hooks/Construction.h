#pragma once
// What a toolkit defines besides the hooks: the native state behind the
// classes that have any, and the constructors and destructors that make and
// free it. A class's std::unique_ptr<Impl> can be made and destroyed only
// where Impl is complete, so these are the toolkit's to write; they hold no
// rule of the layer (each constructor makes the native window, links it back
// to the object and reads what the object starts with from it; each
// destructor lets it go, DestroyHandle first for a control).
//
// Exactly these, and nothing else outside the hooks:
//
//   struct TNative     the friend every class below names: the toolkit's
//                      reach from one class's code into another's Impl.
//
//   TApplication       struct TApplication::Impl;
//                      TApplication(int& argc, char** argv); ~TApplication()
//   TClipboardWatch    struct TClipboardWatch::Impl;
//                      TClipboardWatch(std::function<void()> onChange);
//                      ~TClipboardWatch()
//   TPicture           struct TPicture::Impl;
//                      TPicture(); ~TPicture()
//   TImageList         struct TImageList::Impl;
//                      TImageList(int width, int height, TComponent* owner);
//                      ~TImageList()
//   TControl           struct TControl::Impl (the native window of every
//                      control and form);
//                      TControl(TComponent* owner, TWinControl* parent);
//                      ~TControl()
//   TGraphicControl    no Impl of its own: its one generic native window;
//                      TGraphicControl(TWinControl* parent, TMouseUse
//                      mouseUse, int width, int height); ~TGraphicControl()
//   TPanel             struct TPanel::Impl;
//                      TPanel(TWinControl* parent); ~TPanel()
//   TListView          struct TListView::Impl;
//                      TListView(TWinControl* parent); ~TListView()
//   TForm              struct TForm::Impl;
//                      TForm(TComponent* owner); ~TForm()
//
// The controls that paint themselves (label, speed button, bevel, image),
// and the panel, paint over a TCanvas (Canvas.h) that the toolkit makes in
// its native window's paint; the canvas is the toolkit's own class, known
// to nothing else, and its edge colours and button face are the desktop's.
// Every other function a toolkit defines is declared in the other headers
// here, one per class.

// Declared here for the toolkit's own definition; the classes name it as a
// friend.
struct TNative;
