// Orientation of pages photographed by a document camera: blurred type, a
// tinted sheet, sensor noise, the page in one or two columns.

#include "doc-imaging/orientation/auto_orient.h"
#include "doc-imaging/tests/log_capture.h"
#include "doc-imaging/tests/test_models.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <cstdio>
#include <random>

using namespace doc::imaging;
using doc::imaging::testing::installedModels;

namespace {

struct CameraPage {
    const char* family = "DejaVu Sans";
    double points = 10;
    int columns = 2;
    double blur = 1.6; // Gaussian sigma in pixels
    double dpi = 150;  // of the sheet in the still
    unsigned seed = 3;
};

// A page of a program manual as the camera sees it: a heading, then running
// text filling each column down to the foot margin.
QImage cameraPage(const CameraPage& c)
{
    static const QStringList words =
        QStringLiteral("open the settings window and choose the device then press start to scan each page "
                       "the program saves files in the folder you set and names them by date when a page is "
                       "turned it is shown upright before saving select several pages to merge them")
            .split(QLatin1Char(' '));
    const double dpi = c.dpi;
    QImage page(int(8.27 * dpi), int(11.69 * dpi), QImage::Format_RGB888);
    page.fill(QColor(232, 230, 222));
    QPainter painter(&page);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor(30, 30, 34));
    QFont font(QString::fromLatin1(c.family));
    font.setPixelSize(int(1.6 * c.points * dpi / 72.0 + 0.5));
    font.setBold(true);
    painter.setFont(font);
    const double margin = 0.8 * dpi;
    painter.drawText(QPointF(margin, margin + QFontMetricsF(font).ascent()), QStringLiteral("3 Scanning pages"));
    font.setBold(false);
    font.setPixelSize(int(c.points * dpi / 72.0 + 0.5));
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double gutter = 0.35 * dpi;
    const double columnWidth = (page.width() - 2 * margin - (c.columns - 1) * gutter) / c.columns;
    unsigned state = c.seed;
    for (int column = 0; column < c.columns; ++column) {
        const double x = margin + column * (columnWidth + gutter);
        for (double y = margin + 0.5 * dpi; y < page.height() - margin; y += 1.3 * font.pixelSize()) {
            QString line;
            while (true) {
                state = state * 1103515245u + 12345u;
                const QString next = (line.isEmpty() ? QString() : line + QLatin1Char(' '))
                    + words.at(int((state >> 16) % unsigned(words.size())));
                if (metrics.horizontalAdvance(next) > columnWidth) {
                    break;
                }
                line = next;
            }
            painter.drawText(QPointF(x, y + metrics.ascent()), line);
        }
    }
    painter.end();
    cv::Mat mat(page.height(), page.width(), CV_8UC3, page.bits(), size_t(page.bytesPerLine()));
    cv::Mat still;
    mat.convertTo(still, CV_32FC3);
    cv::GaussianBlur(still, still, cv::Size(0, 0), c.blur);
    cv::Mat noise(still.size(), CV_32FC3);
    cv::theRNG().state = c.seed;
    cv::randn(noise, cv::Scalar::all(0.0), cv::Scalar::all(4.0));
    still += noise;
    QImage out(page.size(), QImage::Format_RGB888);
    cv::Mat outMat(out.height(), out.width(), CV_8UC3, out.bits(), size_t(out.bytesPerLine()));
    still.convertTo(outMat, CV_8UC3);
    return out;
}

int appliedTurn(const AutoOrient& orient, const QImage& image)
{
    const AutoOrientResult r = orient.detect(image, AutoOrient::ModelOnly);
    return AutoOrient::turns(r, 0.0) ? r.correctionAngle : 0;
}

// Regression: a blurred two-column manual page shot by the document camera
// was saved upside down. The page views read it upright, unsure; its text
// lines, asked to settle it, read upside down for three quarters of their
// pieces, as blurred type does whichever way it stands, and turned it over.
// Upright it now stays; upside down or on its side it still comes back.
TEST(CameraPageOrientation, ABlurredTwoColumnStillIsNotTurnedOver)
{
    const AutoOrient orient(installedModels(), nullptr);
    const CameraPage manual{"DejaVu Sans", 10, 2, 2.4, 150, 3};
    const CameraPage otherFace{"Carlito", 11, 2, 2.2, 150, 17};
    struct Fed {
        const CameraPage& page;
        const char* name;
        int turned;
    };
    const Fed cases[] = {
        {manual, "manual page", 0},  {manual, "manual page", 180}, {otherFace, "other face", 0},
        {otherFace, "other face", 90}, {otherFace, "other face", 180}, {otherFace, "other face", 270},
    };
    for (const Fed& fed : cases) {
        const QImage image = orient.rotateImage(cameraPage(fed.page), fed.turned);
        EXPECT_EQ(appliedTurn(orient, image), (360 - fed.turned) % 360) << fed.name << " turned " << fed.turned;
    }
}

// Turned and left wrongly over pages unlike the one above: other faces,
// sizes, one or two columns, sharper and blurrier stills, fed each way. Of
// these 48, the line vote as it was turned 7 wrongly and left 9; now 3 and 4
// (a blurred 12 pt page at 120 dpi still reads upside down piece by piece).
TEST(CameraPageOrientation, PagesOfEveryKindComeBackUpright)
{
    const AutoOrient orient(installedModels(), nullptr);
    const CameraPage variants[] = {
        {"Liberation Serif", 11, 1, 0.7, 150, 17}, {"Liberation Serif", 9, 2, 2.0, 200, 17},
        {"Liberation Serif", 12, 2, 3.0, 150, 17}, {"Liberation Mono", 10, 1, 1.5, 150, 17},
        {"Liberation Mono", 9, 2, 2.2, 200, 17},   {"FreeSans", 12, 1, 2.2, 120, 17},
        {"FreeSans", 9, 2, 1.2, 200, 17},          {"FreeSans", 11, 2, 3.0, 200, 17},
        {"DejaVu Serif", 10, 1, 3.0, 150, 17},     {"DejaVu Serif", 12, 2, 1.5, 120, 17},
        {"Carlito", 11, 2, 2.2, 150, 17},          {"Carlito", 9, 1, 1.2, 200, 17},
    };
    int turnedWrongly = 0;
    int leftWrongly = 0;
    int n = 0;
    for (const CameraPage& v : variants) {
        const QImage upright = cameraPage(v);
        for (const int turned : {0, 90, 180, 270}) {
            const int applied = appliedTurn(orient, orient.rotateImage(upright, turned));
            const int wanted = (360 - turned) % 360;
            ++n;
            if (applied != wanted) {
                ++(applied == 0 ? leftWrongly : turnedWrongly);
            }
            std::printf("[camera orientation] %-16s %4.1fpt cols=%d blur=%.1f dpi=%3.0f turned=%3d applied=%3d%s\n",
                        v.family, v.points, v.columns, v.blur, v.dpi, turned, applied,
                        applied == wanted ? "" : "  WRONG");
        }
    }
    std::printf("[camera orientation] n=%d turned wrongly=%d left wrongly=%d\n", n, turnedWrongly, leftWrongly);
    EXPECT_LE(turnedWrongly, 3);
    EXPECT_LE(leftWrongly, 4);
}

} // namespace
