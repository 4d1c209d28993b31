#include "Form.h"

#include "Application.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFont>
#include <QPalette>
#include <QPointer>

TForm::TForm(QWidget* owner) : QWidget(owner, Qt::Window)
{
    m_handle = AllocateHWnd([this](TMessage& message) { CallHandler([&] { WndProc(message); }); });
}

TForm::~TForm()
{
    DeallocateHWnd(m_handle);
}

void TForm::SetBorder(TFormBorderStyle style, TBorderIcons icons)
{
    m_borderStyle = style;
    Qt::WindowFlags flags = style == TFormBorderStyle::bsDialog ? Qt::Dialog : Qt::Window;
    if (style == TFormBorderStyle::bsNone) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (icons.SystemMenu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (icons.Minimize && style != TFormBorderStyle::bsDialog)
            flags |= Qt::WindowMinimizeButtonHint;
        if (icons.Maximize && style == TFormBorderStyle::bsSizeable)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    setWindowFlags(flags);
    if (style != TFormBorderStyle::bsSizeable)
        setFixedSize(size());
}

void TForm::SetClientSize(int width, int height)
{
    if (m_borderStyle == TFormBorderStyle::bsSizeable)
        resize(width, height);
    else
        setFixedSize(width, height);
}

void TForm::SetColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    setAutoFillBackground(true);
}

void TForm::SetFont(const QString& family, int pixelHeight)
{
    QFont f(family);
    f.setPixelSize(pixelHeight);
    setFont(f);
}

int TForm::ShowModal()
{
    ModalResult = mrNone;
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    m_modalLoop = &loop;
    QPointer<TForm> self(this);
    loop.exec(QEventLoop::DialogExec);
    if (!self)
        return mrCancel;
    m_modalLoop = nullptr;
    setWindowModality(Qt::NonModal);
    return ModalResult;
}

void TForm::DoCreate()
{
    if (OnCreate)
        CallHandler([this] { OnCreate(this); });
}

void TForm::WndProc(TMessage&) {}

bool TForm::event(QEvent* event)
{
    return QWidget::event(event);
}

void TForm::closeEvent(QCloseEvent* event)
{
    TCloseAction action = TCloseAction::caHide;
    if (OnClose && !CallHandler([&] { OnClose(this, action); }))
        action = TCloseAction::caNone;  // a failed close handler keeps the window open

    switch (action) {
    case TCloseAction::caNone:
        event->ignore();
        return;
    case TCloseAction::caMinimize:
        event->ignore();
        showMinimized();
        return;
    case TCloseAction::caFree:
        setAttribute(Qt::WA_DeleteOnClose);
        break;
    case TCloseAction::caHide:
        break;
    }
    event->accept();
    if (m_modalLoop) {
        if (ModalResult == mrNone)
            ModalResult = mrCancel;
        m_modalLoop->quit();
    }
    if (Application && Application->MainForm() == this)
        Application->Terminate();
}
