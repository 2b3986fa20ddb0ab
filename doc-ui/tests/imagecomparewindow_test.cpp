/*
 * Drives the comparison window through real files on disk: pictures are written to a temporary
 * folder, loaded into cells in the background, then drawn on, turned, replaced and cleared. Each
 * test waits for a cell to finish loading before it looks at it. File hashes taken before and
 * after show that ink stays in the viewer and does not reach the file.
 */
#include "doc-ui/widgets/comparisoncell.h"
#include "doc-ui/widgets/comparisonviewer.h"
#include "doc-ui/widgets/imagecomparewindow.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Hashes the bytes of the file rather than its pixels, so saving the same picture again with other
// encoding details would show up too.
QByteArray hashOf(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class ImageCompareWindowTest : public ::testing::Test {
protected:
    // Declared before the window, so it is destroyed after it: the window is gone before the files
    // are removed.
    QTemporaryDir dir;
    std::unique_ptr<ImageCompareWindow> window;

    void SetUp() override
    {
        window = std::make_unique<ImageCompareWindow>(nullptr);
        window->show();
    }

    // Writes a one-colour picture and returns its path. The suffix of the name decides the format,
    // so right.jpg really is a JPEG.
    QString image(const QString& name, QSize size, QColor colour)
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = dir.filePath(name);
        picture.save(path);
        return path;
    }

    // Spins the event loop until the cell's loading flag drops, for at most ten seconds. A failed
    // assertion leaves just this helper, and the calling test goes on.
    void waitLoaded(int cell)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->cell(cell)->loading; }, 10000));
    }
};

TEST_F(ImageCompareWindowTest, InkLiesOverTheImageAndNeverChangesIt)
{
    const QString left = image(QStringLiteral("left.png"), QSize(3000, 2000), Qt::white);
    const QString right = image(QStringLiteral("right.jpg"), QSize(800, 600), Qt::gray);
    const QByteArray before = hashOf(left);
    window->addImageFiles({left, right});
    waitLoaded(0);
    waitLoaded(1);
    ComparisonCell* cell = window->cell(0);
    // Scaled to a width of 1600, the height is 2000 * 1600 / 3000 = 1066.67, cut to 1066.
    EXPECT_EQ(cell->image.size(), QSize(1600, 1066)); // a preview, not the full image
    // A picture below the preview limit is not enlarged.
    EXPECT_EQ(window->cell(1)->image.size(), QSize(800, 600));
    const QImage preview = cell->image;

    cell->penButton->click();
    ComparisonViewer* viewer = cell->viewer;
    QWidget* surface = viewer->viewport();
    const QPoint from = surface->rect().center();
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    // Ten moves with the left button held go from the centre to 80 right and 30 down, where the
    // release follows.
    for (int step = 1; step <= 10; ++step) {
        QMouseEvent move(QEvent::MouseMove, from + QPoint(step * 8, step * 3), surface->mapToGlobal(from),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &move);
    }
    QTest::mouseRelease(surface, Qt::LeftButton, {}, from + QPoint(80, 30));
    // The whole gesture makes one shape, so a single undo removes it.
    ASSERT_EQ(viewer->annotationShapes().size(), 1);
    const AnnotationShape stroke = viewer->annotationShapes().first();
    EXPECT_EQ(stroke.pen.color(), QColor(QStringLiteral("#EF4444")));
    // The pen width is stored in scene units but chosen for the screen: at a scale of 0.5, a
    // stored width of 6 shows as 3 pixels.
    EXPECT_NEAR(stroke.pen.widthF() * viewer->transform().m11(), 3.0, 0.01);
    EXPECT_TRUE(cell->undoButton->isEnabled());
    EXPECT_EQ(cell->image, preview);
    EXPECT_EQ(hashOf(left), before);

    // Turning keeps the ink on the same detail; turning back restores both.
    cell->rotateBy(90);
    EXPECT_EQ(cell->image.size(), QSize(1066, 1600));
    cell->rotateBy(-90);
    EXPECT_EQ(cell->image, preview);
    // Compared with a tolerance, as two rotations of floating-point coordinates may not cancel
    // exactly.
    EXPECT_LT((viewer->annotationShapes().first().start - stroke.start).manhattanLength(), 0.01);

    cell->undoLastStroke();
    EXPECT_FALSE(viewer->hasAnnotations());
    EXPECT_FALSE(cell->undoButton->isEnabled());
    EXPECT_EQ(hashOf(left), before);
}

TEST_F(ImageCompareWindowTest, FilesFillFreeCellsAndGrowTheLayout)
{
    EXPECT_EQ(window->layoutCount(), 4);
    QStringList files;
    for (int i = 0; i < 5; ++i) {
        files.append(image(QStringLiteral("p%1.png").arg(i), QSize(40, 30), QColor(i * 40, 0, 0)));
    }
    window->addImageFiles(files);
    // Five files do not fit in four cells, so the layout grows to 16.
    EXPECT_EQ(window->layoutCount(), 16);
    for (int i = 0; i < 5; ++i) {
        waitLoaded(i);
        EXPECT_EQ(window->cell(i)->path, files.at(i));
    }
    window->setLayoutCount(9);
    // Asking for 9 leaves 16 in force, although five pictures would fit in nine cells.
    EXPECT_EQ(window->layoutCount(), 16);

    // A file that is no image leaves the cell as it was and says why.
    QFile gif(dir.filePath(QStringLiteral("bad.gif")));
    gif.open(QIODevice::WriteOnly);
    gif.write("GIF89a");
    gif.close();
    window->replaceImageFile(0, gif.fileName());
    // The loading flag has to drop after a failed load as well, or this wait would time out.
    waitLoaded(0);
    EXPECT_EQ(window->cell(0)->path, files.at(0));
    EXPECT_EQ(window->statusBar()->currentMessage(),
              QStringLiteral("bad.gif：无法读取这张图片，请选择 JPG、PNG、BMP、TIFF 或 WebP 图片。"));

    window->cell(2)->clear();
    EXPECT_TRUE(window->cell(2)->path.isEmpty());
    window->setLayoutCount(2);
    // After shrinking to two cells the active index must still name a visible cell.
    EXPECT_EQ(window->activeCell(), 0);
}

} // namespace
