/*
 * Turns a rendered letter by a known angle, passes it to autoOrientImage and checks three things
 * together: the returned pixels, the GeometryMapping from source to result, and the log lines. A
 * page that is kept must still yield a valid identity mapping, while a refused call yields a null
 * image.
 */
#include "doc-imaging/tools/auto_orient_tool.h"

#include "doc-imaging/tests/log_capture.h"
#include "doc-imaging/tests/synthetic_scenes.h"

#include <gtest/gtest.h>

#include <QTransform>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

// The program's default models root holds the generated ink-direction
// classifier, which the tool reaches through AutoOrient's default root.
QImage uprightLetter()
{
    return CvEngine::matToQImage(renderTextPage(cv::Size(400, 300), 5, true, 0.6));
}

} // namespace

TEST(AutoOrientToolTest, TurnsUprightWithTheMappingOfTheTurn)
{
    // Turned 90 degrees clockwise; the correction is 270.
    const QImage turned = uprightLetter().transformed(QTransform().rotate(90));
    ASSERT_EQ(turned.size(), QSize(300, 400));
    LogCapture log;
    GeometryMapping mapping;
    const QImage result = autoOrientImage(QStringLiteral("auto-orient-text"), turned, {}, &mapping);
    ASSERT_EQ(result.size(), QSize(400, 300));
    // Quarter turns move pixels without resampling, so an exact comparison holds. It also needs
    // uprightLetter to render the same page on each call.
    EXPECT_EQ(result.convertToFormat(QImage::Format_RGB888), uprightLetter().convertToFormat(QImage::Format_RGB888));
    ASSERT_TRUE(mapping.isValid());
    EXPECT_EQ(mapping.kind, GeometryKind::Transform);
    // rotate(270) alone would send the 300 px wide source to negative y; trueMatrix adds the shift
    // that puts the result's corner back at 0, 0.
    EXPECT_EQ(mapping.transform, QImage::trueMatrix(QTransform().rotate(270), 300, 400));
    EXPECT_TRUE(log.contains(QStringLiteral(
        "[auto-orient] tool begin toolId=auto-orient-text source=300x400 minConfidence=0.0000")));
    EXPECT_TRUE(log.contains(QStringLiteral("[auto-orient] tool end method=model angle=270")));
    EXPECT_TRUE(log.contains(QStringLiteral("outputNull=false output=400x300 sameSize=false")));
}

TEST(AutoOrientToolTest, KeepsThePageBelowTheConfidenceAsked)
{
    // A half turn leaves the size unchanged, so the pixels and the mapping have to show that
    // nothing was turned.
    const QImage turned = uprightLetter().transformed(QTransform().rotate(180));
    GeometryMapping mapping;
    const QImage kept =
        autoOrientImage(QStringLiteral("auto-orient-text"), turned, {{"minConfidence", 1.5}}, &mapping);
    EXPECT_EQ(kept, turned);
    EXPECT_TRUE(mapping.isValid());
    EXPECT_TRUE(mapping.transform.isIdentity());
    EXPECT_EQ(mapping.sourceSize, mapping.resultSize);
}

TEST(AutoOrientToolTest, RefusesNullSourcesAndOtherIdentifiers)
{
    LogCapture log;
    // Starts out valid, so the check below proves that the refused call reset it.
    GeometryMapping mapping = GeometryMapping::identity(QSizeF(3, 3));
    EXPECT_TRUE(autoOrientImage(QStringLiteral("auto-orient-text"), QImage(), {}, &mapping).isNull());
    EXPECT_FALSE(mapping.isValid());
    EXPECT_FALSE(log.contains(QStringLiteral("[auto-orient] tool")));
    EXPECT_TRUE(applyAutoOrientTool(QStringLiteral("auto-orient"), uprightLetter(), {}).isNull());
    EXPECT_FALSE(isAutoOrientTool(QStringLiteral("Auto-orient-text")));
}
