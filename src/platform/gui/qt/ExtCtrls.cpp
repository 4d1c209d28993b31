// TPanel, TBevel and TImage as small painted widgets.

#include "ExtCtrls.h"

#include "Application.h"
#include "QtBackend.h"
#include "QtNative.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// A Windows-style etched edge: light on the top and left, shadow on the bottom
// and right for a raised edge, the other way round for a lowered one.
void drawEdge(QPainter& painter, const QRect& r, bool raised, const QColor& base)
{
    const QColor light = base.lighter(135);
    const QColor shadow = base.darker(160);
    const QColor& topLeft = raised ? light : shadow;
    const QColor& bottomRight = raised ? shadow : light;
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

class QtPanel final : public QWidget, public QtBackLink {
public:
    QtPanel(TPanel* panel, QWidget* parent)
        : QWidget(parent), QtBackLink(panel), Color(palette().color(QPalette::Window))
    {
    }

    QColor Color;
    TPanelBevel BevelOuter = TPanelBevel::bvNone;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        TMouseButton button;
        switch (event->button()) {
        case Qt::LeftButton:
            button = TMouseButton::mbLeft;
            break;
        case Qt::RightButton:
            button = TMouseButton::mbRight;
            break;
        case Qt::MiddleButton:
            button = TMouseButton::mbMiddle;
            break;
        default:
            QWidget::mousePressEvent(event);
            return;
        }
        event->accept();
        auto* panel = static_cast<TPanel*>(Control);
        if (!panel || !panel->OnMouseDown)
            return;
        const TShiftState shift = ShiftOf(event->modifiers(), event->buttons());
        const QPoint at = event->position().toPoint();
        CallHandler([&] { panel->OnMouseDown(panel, button, shift, at.x(), at.y()); });
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color);
        if (BevelOuter != TPanelBevel::bvNone)
            drawEdge(painter, rect().adjusted(0, 0, -1, -1), BevelOuter == TPanelBevel::bvRaised, Color);
    }
};

class QtBevel final : public QWidget, public QtBackLink {
public:
    QtBevel(TBevel* bevel, QWidget* parent) : QWidget(parent), QtBackLink(bevel)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    TBevelShape Shape = TBevelShape::bsBox;
    TBevelStyle Style = TBevelStyle::bsLowered;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The colours follow whatever lies below, so the bevel suits any background.
        const QColor base = parentWidget() ? parentWidget()->palette().color(QPalette::Window)
                                           : palette().color(QPalette::Window);
        const bool raised = Style == TBevelStyle::bsRaised;
        const QColor light = base.lighter(135);
        const QColor shadow = base.darker(160);
        const QColor& first = raised ? light : shadow;
        const QColor& second = raised ? shadow : light;
        const QRect r = rect().adjusted(0, 0, -1, -1);

        QPainter painter(this);
        switch (Shape) {
        case TBevelShape::bsBox:
            drawEdge(painter, r, raised, base);
            break;
        case TBevelShape::bsFrame:
            // Two nested edges of opposite sense read as an etched groove.
            drawEdge(painter, r.adjusted(0, 0, -1, -1), !raised, base);
            drawEdge(painter, r.adjusted(1, 1, 0, 0), raised, base);
            break;
        case TBevelShape::bsTopLine:
            painter.setPen(first);
            painter.drawLine(0, 0, r.right(), 0);
            painter.setPen(second);
            painter.drawLine(0, 1, r.right(), 1);
            break;
        case TBevelShape::bsBottomLine:
            painter.setPen(first);
            painter.drawLine(0, r.bottom() - 1, r.right(), r.bottom() - 1);
            painter.setPen(second);
            painter.drawLine(0, r.bottom(), r.right(), r.bottom());
            break;
        case TBevelShape::bsLeftLine:
            painter.setPen(first);
            painter.drawLine(0, 0, 0, r.bottom());
            painter.setPen(second);
            painter.drawLine(1, 0, 1, r.bottom());
            break;
        case TBevelShape::bsRightLine:
            painter.setPen(first);
            painter.drawLine(r.right() - 1, 0, r.right() - 1, r.bottom());
            painter.setPen(second);
            painter.drawLine(r.right(), 0, r.right(), r.bottom());
            break;
        }
    }
};

class QtImage final : public QWidget, public QtBackLink {
public:
    QtImage(TImage* image, QWidget* parent) : QWidget(parent), QtBackLink(image) {}

    QIcon Picture;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (Picture.isNull())
            return;
        QPainter painter(this);
        Picture.paint(&painter, rect(), Qt::AlignCenter);
    }
};

}  // namespace

struct TPanel::Impl {
    QtPanel* widget = nullptr;
};

TPanel::TPanel(TWinControl* parent) : TWinControl(parent, parent), m_impl(std::make_unique<Impl>())
{
    m_impl->widget = new QtPanel(this, TNative::widget(parent));
    TNative::attach(this, m_impl->widget);
}

TPanel::~TPanel()
{
    DestroyComponents();
    DestroyHandle();
}

void TPanel::SetColor(TColor color)
{
    QtPanel* panel = m_impl->widget;
    panel->Color = QtColorOf(color);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, panel->Color);
    panel->setPalette(pal);
    panel->update();
}

TColor TPanel::Color() const
{
    return ColorOf(m_impl->widget->Color);
}

void TPanel::SetBevelOuter(TPanelBevel bevel)
{
    m_impl->widget->BevelOuter = bevel;
    m_impl->widget->update();
}

TPanelBevel TPanel::BevelOuter() const
{
    return m_impl->widget->BevelOuter;
}

struct TBevel::Impl {
    QtBevel* widget = nullptr;
};

TBevel::TBevel(TWinControl* parent) : TControl(parent, parent), m_impl(std::make_unique<Impl>())
{
    m_impl->widget = new QtBevel(this, TNative::widget(parent));
    TNative::attach(this, m_impl->widget);
}

TBevel::~TBevel()
{
    DestroyHandle();
}

void TBevel::SetShape(TBevelShape shape)
{
    m_impl->widget->Shape = shape;
    m_impl->widget->update();
}

TBevelShape TBevel::Shape() const
{
    return m_impl->widget->Shape;
}

void TBevel::SetStyle(TBevelStyle style)
{
    m_impl->widget->Style = style;
    m_impl->widget->update();
}

TBevelStyle TBevel::Style() const
{
    return m_impl->widget->Style;
}

struct TImage::Impl {
    QtImage* widget = nullptr;
};

TImage::TImage(TWinControl* parent) : TControl(parent, parent), m_impl(std::make_unique<Impl>())
{
    m_impl->widget = new QtImage(this, TNative::widget(parent));
    TNative::attach(this, m_impl->widget);
}

TImage::~TImage()
{
    DestroyHandle();
}

bool TImage::LoadPicture(const std::string& resource)
{
    m_impl->widget->Picture = QtResourceIcon(resource);
    m_impl->widget->update();
    return !m_impl->widget->Picture.isNull();
}

QIcon QtPicture(const TImage* image)
{
    return image ? TNative::impl(image).widget->Picture : QIcon();
}
