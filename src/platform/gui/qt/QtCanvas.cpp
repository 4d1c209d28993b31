// TCanvas over a QPainter; TPicture over a QIcon of the compiled-in
// resources.

#include "QtCanvas.h"
#include "hooks/PictureHooks.h"

#include "QtBackend.h"

#include <QImageReader>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QWidget>

namespace {

QRect qtRect(const TRect& r)
{
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

// The colour the edges are made from: the ground's, or else the background
// below the control.
QColor background(const QWidget* widget, const QWidget* ground)
{
    const QWidget* below = ground ? ground : widget->parentWidget() ? widget->parentWidget() : widget;
    return below->palette().color(QPalette::Window);
}

Qt::Alignment horizontal(TAlignment alignment)
{
    switch (alignment) {
    case TAlignment::taRightJustify:
        return Qt::AlignRight;
    case TAlignment::taCenter:
        return Qt::AlignHCenter;
    case TAlignment::taLeftJustify:
        break;
    }
    return Qt::AlignLeft;
}

Qt::Alignment vertical(TTextLayout layout)
{
    switch (layout) {
    case TTextLayout::tlCenter:
        return Qt::AlignVCenter;
    case TTextLayout::tlBottom:
        return Qt::AlignBottom;
    case TTextLayout::tlTop:
        break;
    }
    return Qt::AlignTop;
}

// Qt's text drawing takes a CR for a space and a line feed for a break, so a
// CR LF pair is one break; tabs are expanded as the desktop's labels do.
constexpr int TextFlags = Qt::TextExpandTabs;

}  // namespace

TPicture::TPicture() : m_impl(std::make_unique<Impl>()) {}

TPicture::~TPicture() = default;

std::optional<TSize> PictureHooks::Load(TPicture& picture, const std::string& resource)
{
    auto& d = TNative::impl(&picture);
    d.icon = QtResourceIcon(resource);
    if (d.icon.isNull()) {
        d.icon = QIcon();
        return std::nullopt;
    }
    // A vector picture's own size, read without drawing it; failing that,
    // the size it takes in a square, which keeps its proportions.
    QSize size = QImageReader(QtResourcePath(resource)).size();
    if (!size.isValid() || size.isEmpty())
        size = d.icon.actualSize(QSize(256, 256));
    return TSize{size.width(), size.height()};
}

void QtCanvas::FillRect(const TRect& rect, TColor color)
{
    m_painter.fillRect(qtRect(rect), QtColorOf(color));
}

void QtCanvas::Line(TPoint from, TPoint to, TColor color)
{
    m_painter.setPen(QtColorOf(color));
    m_painter.drawLine(from.X, from.Y, to.X, to.Y);
}

TColor QtCanvas::EdgeLight()
{
    return ColorOf(background(m_widget, m_ground).lighter(135));
}

TColor QtCanvas::EdgeShadow()
{
    return ColorOf(background(m_widget, m_ground).darker(160));
}

QSize QtTextExtent(const QWidget* widget, const QString& text)
{
    return widget->fontMetrics().boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::AlignTop | TextFlags, text).size();
}

TSize QtCanvas::TextExtent(const std::string& text)
{
    const QSize size = QtTextExtent(m_widget, QtText(text));
    return {size.width(), size.height()};
}

void QtCanvas::TextRect(const TRect& rect, const std::string& text, TAlignment alignment, TTextLayout layout,
                        TColor color)
{
    m_painter.setPen(QtColorOf(color));
    m_painter.drawText(qtRect(rect), horizontal(alignment) | vertical(layout) | TextFlags, QtText(text));
}

void QtCanvas::Draw(const TRect& rect, const TPicture& picture)
{
    TNative::impl(&picture).icon.paint(&m_painter, qtRect(rect), Qt::AlignCenter);
}

// The style's tool button, its panel alone: no icon, no text, no focus.
void QtCanvas::ButtonFace(const TRect& rect, TButtonState state, bool flat)
{
    QStyleOptionToolButton option;
    option.initFrom(m_widget);
    option.rect = qtRect(rect);
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    option.subControls = QStyle::SC_ToolButton;
    option.activeSubControls = QStyle::SC_None;
    option.toolButtonStyle = Qt::ToolButtonIconOnly;
    if (flat)
        option.state |= QStyle::State_AutoRaise;
    if (state != TButtonState::bsUp)
        option.state |= QStyle::State_MouseOver;
    if (state == TButtonState::bsDown) {
        // The style sinks the panel only while the part pressed is the button.
        option.state |= QStyle::State_Sunken;
        option.activeSubControls = QStyle::SC_ToolButton;
    } else {
        option.state |= QStyle::State_Raised;
    }
    m_widget->style()->drawComplexControl(QStyle::CC_ToolButton, &option, &m_painter, m_widget);
}
