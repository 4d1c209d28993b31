#pragma once
// The canvas over a QPainter on a control's widget, and the pictures behind
// TPicture.

#include "Canvas.h"

#include <QIcon>
#include <QSize>

class QPainter;
class QWidget;

struct TPicture::Impl {
    QIcon icon;
};

class QtCanvas final : public TCanvas {
public:
    // Draws with the painter, in the widget's font and palette. The edges
    // are made from the background the widget stands on: its parent's, or
    // the ground's when given (a panel's edge lies over its own colour).
    QtCanvas(QWidget* widget, QPainter& painter, const QWidget* ground = nullptr)
        : m_widget(widget), m_painter(painter), m_ground(ground)
    {
    }

    void FillRect(const TRect& rect, TColor color) override;
    void Line(TPoint from, TPoint to, TColor color) override;
    TColor EdgeLight() override;
    TColor EdgeShadow() override;
    TSize TextExtent(const std::string& text) override;
    void TextRect(const TRect& rect, const std::string& text, TAlignment alignment, TTextLayout layout,
                  TColor color) override;
    void Draw(const TRect& rect, const TPicture& picture) override;
    void ButtonFace(const TRect& rect, TButtonState state, bool flat) override;

private:
    QWidget* m_widget;
    QPainter& m_painter;
    const QWidget* m_ground;
};

// The text's size in the widget's font, lines broken as TCanvas::TextRect
// breaks them.
QSize QtTextExtent(const QWidget* widget, const QString& text);
