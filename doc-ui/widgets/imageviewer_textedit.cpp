#include "doc-ui/widgets/imageviewer.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The shape draws its text wrapped in its box and clipped to it: the box
// grows until every laid-out line of the text fits at the page's font size.
QRectF boxHoldingText(const QRectF& box, const QString& text, const QFont& font)
{
    const QRectF laidOut = QFontMetricsF(font).boundingRect(QRectF(box.left(), box.top(), box.width(), 1e7),
                                                            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    QRectF holding = box;
    holding.setHeight(std::max(box.height(), laidOut.height()));
    return holding;
}

} // namespace

void ImageViewer::onTextEditRequested(int shapeIndex)
{
    if (!m_annotationItem) {
        return;
    }
    const AnnotationShape shape = m_annotationItem->shapeAt(shapeIndex);
    if (shape.kind != AnnotationShape::KindText) {
        return;
    }
    beginInlineTextEdit(shape.rect, shapeIndex, shape.text, shape.font, shape.textColor);
}

QFont ImageViewer::inlineEditorFont(const QFont& font, double zoomScale)
{
    const int p = font.pixelSize() >= 1 ? font.pixelSize() : std::max(12, qRound(font.pointSizeF()));
    QFont scaled = font;
    scaled.setPixelSize(std::max(11, qRound(zoomScale * p)));
    return scaled;
}

void ImageViewer::beginInlineTextEdit(const QRectF& sceneRect, int shapeIndex, const QString& text, const QFont& font,
                                      const QColor& color)
{
    if (!m_annotationItem || sceneRect.width() <= 0 || sceneRect.height() <= 0) {
        return;
    }
    finishInlineTextEdit(true);
    m_editAnchor = sceneRect.normalized();
    m_editShapeIndex = shapeIndex;
    m_editFont = font;
    // A new text takes the size, family and weight the user picked for the
    // text tool; the application's own font has a pixel size too.
    if (shapeIndex < 0 || m_editFont.pixelSize() < 1) {
        m_editFont.setPixelSize(std::max(12, m_annotationItem->fontPixelSize()));
        const QString family = m_annotationItem->fontFamily().trimmed();
        if (!family.isEmpty()) {
            m_editFont.setFamily(family);
        }
        m_editFont.setWeight(m_annotationItem->fontBold() ? QFont::Bold : QFont::Normal);
    }
    m_editColor = color.isValid() ? color : QColor(227, 66, 79);

    m_textEditor = new QPlainTextEdit(viewport());
    m_textEditor->setPlainText(text);
    m_textEditor->setAcceptDrops(false);
    m_textEditor->setTabChangesFocus(true);
    m_textEditor->setFrameShape(QFrame::NoFrame);
    m_textEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textEditor->setWordWrapMode(QTextOption::WordWrap);
    m_textEditor->document()->setDocumentMargin(0);
    m_textEditor->setFont(inlineEditorFont(m_editFont, m_zoomScale));
    m_textEditor->setStyleSheet(QStringLiteral("QPlainTextEdit{background:#96FFFFFF;border:1px solid #2E90FA;"
                                               "border-radius:3px;padding:3px 5px;color:%1;"
                                               "selection-background-color:#BFDBFE;}")
                                    .arg(m_editColor.name()));
    m_textEditor->installEventFilter(this);
    connect(m_textEditor, &QPlainTextEdit::textChanged, this, &ImageViewer::fitInlineEditorHeight);

    positionInlineTextEditor();
    m_textEditor->show();
    // Shown, the editor lays its text out at its own width.
    fitInlineEditorHeight();
    m_textEditor->setFocus(Qt::OtherFocusReason);
    m_textEditor->selectAll();
}

void ImageViewer::positionInlineTextEditor()
{
    if (!m_textEditor || m_editAnchor.width() <= 0 || m_editAnchor.height() <= 0) {
        return;
    }
    QRect v = QRect(mapFromScene(m_editAnchor.topLeft()), mapFromScene(m_editAnchor.bottomRight())).normalized();
    v.adjust(0, 0, 1, 1);
    m_textEditor->setFont(inlineEditorFont(m_editFont, m_zoomScale));
    v.setWidth(std::max(v.width(), 112));
    // The width first: the lines the text wraps into follow from it.
    m_textEditor->setGeometry(v.x(), v.y(), v.width(), std::max(1, m_textEditor->height()));
    fitInlineEditorHeight();
}

int ImageViewer::inlineEditorTextHeight() const
{
    // The lines as laid out at the editor's width: a paragraph wider than
    // the box counts every line it wraps into, at the height it takes.
    QTextDocument* document = m_textEditor->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    qreal height = 0.0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        height += layout->blockBoundingRect(block).height();
    }
    return std::max(QFontMetrics(m_textEditor->font()).lineSpacing(), int(std::ceil(height)));
}

void ImageViewer::fitInlineEditorHeight()
{
    if (!m_textEditor) {
        return;
    }
    const QRect geometry = m_textEditor->geometry();
    m_textEditor->setGeometry(geometry.x(), geometry.y(), geometry.width(), inlineEditorTextHeight() + 8);
    // Typing into a new line scrolls the first one out of view before the
    // editor has grown, and the cursor at a line's end can shift the view
    // sideways; every line fits now, so the view goes back to its top left
    // once the key is handled.
    QTimer::singleShot(0, m_textEditor, [editor = m_textEditor] {
        editor->verticalScrollBar()->setValue(0);
        editor->horizontalScrollBar()->setValue(0);
    });
}

bool ImageViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (m_textEditor && watched == m_textEditor) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape) {
                finishInlineTextEdit(false);
                return true;
            }
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && key->modifiers().testFlag(Qt::ControlModifier)) {
                finishInlineTextEdit(true);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            finishInlineTextEdit(true);
            return false;
        }
    }
    return QGraphicsView::eventFilter(watched, event);
}

void ImageViewer::finishInlineTextEdit(bool commit)
{
    if (!m_textEditor || m_finishing) {
        return;
    }
    m_finishing = true;
    QPlainTextEdit* editor = m_textEditor;
    m_textEditor = nullptr;

    const QString text = editor->toPlainText();
    const QRect geometry = editor->geometry();
    QRectF rect(0, 0, 0, 0);
    if (!geometry.isEmpty()) {
        rect = QRectF(mapToScene(geometry.topLeft()), mapToScene(geometry.bottomRight())).normalized();
    }
    // The editor shows the text at its on-screen size, never below 11 px;
    // the shape keeps the size it has on the page, whatever the zoom.
    const QFont font = m_editFont;

    editor->removeEventFilter(this);
    editor->hide();
    editor->deleteLater();

    if (commit && m_annotationItem && !text.trimmed().isEmpty()) {
        if (m_editShapeIndex < 0) {
            if (rect.width() <= 0 || rect.height() <= 0) {
                rect = m_editAnchor;
            }
            m_annotationItem->addText(text, boxHoldingText(rect, text, font), font);
        } else if (AnnotationShape shape = m_annotationItem->shapeAt(m_editShapeIndex); shape.text != text) {
            // Opening a text and leaving it as it was is no edit: nothing
            // changes and no history step is recorded.
            if (rect.width() > 0 && rect.height() > 0) {
                shape.rect = boxHoldingText(rect, text, font);
                m_annotationItem->replaceShape(m_editShapeIndex, shape, false);
            }
            m_annotationItem->updateTextShape(m_editShapeIndex, text, font, m_editColor);
        }
    }

    m_editAnchor = QRectF(0, 0, 0, 0);
    m_editShapeIndex = -1;
    m_editFont = QFont();
    m_editColor = QColor();
    m_finishing = false;
}
