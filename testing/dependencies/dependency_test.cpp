/*
 * Runs one small, complete job through each of seven third-party libraries and checks the result,
 * so a library that links but cannot do its work still fails. The tests share no state and can run
 * in any order. Inputs are made in the test itself, except the text detection model, the CJK font
 * and the face cascade, which are read from folders named by build macros.
 */
#include "doc-fileio/pdf/pdfium_api.h"

#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <leptonica/allheaders.h>
#include <onnxruntime_cxx_api.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <zip.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Dependencies, OnnxRuntimeRunsTheInstalledTextDetector)
{
    const std::string model = std::string(QUILLO_TEST_MODELS_DIR) + "/ONNX/ocr/ppocrv6_small/text_detection/inference.onnx";
    Ort::Env env(ORT_LOGGING_LEVEL_WARNING, "dependency-test");
    Ort::SessionOptions options;
    options.SetIntraOpNumThreads(2);
    Ort::Session session(env, model.c_str(), options);

    // A white 64x96 image with one dark bar, normalised the detector's way.
    const int h = 64, w = 96;
    // Planar layout: a whole 64x96 plane per channel, one after another. Channel 1, y 2, x 3 lands
    // at (1 * 64 + 2) * 96 + 3 = 6339.
    std::vector<float> input(3 * h * w);
    const float mean[3] = {0.485f, 0.456f, 0.406f};
    const float stdev[3] = {0.229f, 0.224f, 0.225f};
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The strict bounds make the bar 15 rows by 75 columns. In channel 0, white
                // becomes (1 - 0.485) / 0.229, about 2.25, and the bar about -2.12.
                const float v = (y > 24 && y < 40 && x > 10 && x < 86) ? 0.f : 1.f;
                input[(c * h + y) * w + x] = (v - mean[c]) / stdev[c];
            }
    const std::array<int64_t, 4> shape{1, 3, h, w};
    auto memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    // The tensor borrows the memory of `input` instead of copying it, so the vector must stay
    // alive and unresized until Run returns.
    Ort::Value tensor = Ort::Value::CreateTensor<float>(memory, input.data(), input.size(), shape.data(), shape.size());

    Ort::AllocatorWithDefaultOptions allocator;
    // These are owning pointers. Kept as named variables, they hold the strings alive that inNames
    // and outNames point to during Run.
    const auto inName = session.GetInputNameAllocated(0, allocator);
    const auto outName = session.GetOutputNameAllocated(0, allocator);
    const char* inNames[] = {inName.get()};
    const char* outNames[] = {outName.get()};
    auto outputs = session.Run(Ort::RunOptions{nullptr}, inNames, &tensor, 1, outNames, 1);

    ASSERT_EQ(outputs.size(), 1u);
    const auto outShape = outputs[0].GetTensorTypeAndShapeInfo().GetShape();
    // One channel at the input's full height and width. Only the shape is checked, not whether the
    // bar was found.
    EXPECT_EQ(outShape, (std::vector<int64_t>{1, 1, h, w}));
}

TEST(Dependencies, PdfiumRendersAndReadsTextOfAQtWrittenPdf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("hello.pdf"));
    {
        // The inner scope ends the painter first and then the writer, so the PDF is complete on
        // disk before PDFium opens it.
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A6));
        writer.setResolution(72);
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 20));
        painter.drawText(QPointF(20, 60), QStringLiteral("Hello PDF"));
    }

    FPDF_LIBRARY_CONFIG config{};
    config.version = 2;
    FPDF_InitLibraryWithConfig(&config);
    FPDF_DOCUMENT doc = FPDF_LoadDocument(QFile::encodeName(path).constData(), nullptr);
    ASSERT_NE(doc, nullptr) << "error " << FPDF_GetLastError();
    EXPECT_EQ(FPDF_GetPageCount(doc), 1);
    FPDF_PAGE page = FPDF_LoadPage(doc, 0);
    ASSERT_NE(page, nullptr);
    // A6 is 105 mm wide: 105 / 25.4 * 72 is about 297.6 points. The tolerance allows for a page
    // size rounded to whole points.
    EXPECT_NEAR(FPDF_GetPageWidthF(page), 297.6, 1.0);

    QImage image(150, 210, QImage::Format_ARGB32);
    // The page paints no background of its own, so without this fill the dark pixel count below
    // would read uninitialised memory.
    image.fill(Qt::white);
    // PDFium draws straight into the QImage's pixels: ARGB32 lies in memory as B, G, R, A on a
    // little-endian machine. Destroying the bitmap leaves that buffer alone, so the image can
    // still be read afterwards.
    FPDF_BITMAP bitmap = FPDFBitmap_CreateEx(image.width(), image.height(), FPDFBitmap_BGRA,
                                             image.bits(), int(image.bytesPerLine()));
    ASSERT_NE(bitmap, nullptr);
    FPDF_RenderPageBitmap(bitmap, page, 0, 0, image.width(), image.height(), 0, FPDF_ANNOT);
    FPDFBitmap_Destroy(bitmap);
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20) << "rendered text should leave dark pixels";

    FPDF_TEXTPAGE text = FPDFText_LoadPage(page);
    ASSERT_NE(text, nullptr);
    const int count = FPDFText_CountChars(text);
    // The extra unit is for the terminating zero, which the returned length includes: nine
    // characters give 10, hence the `written - 1` below.
    std::vector<unsigned short> buffer(count + 1);
    const int written = FPDFText_GetText(text, 0, count, buffer.data());
    const QString read = QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()), written > 0 ? written - 1 : 0);
    EXPECT_TRUE(read.contains(QStringLiteral("Hello PDF"))) << read.toStdString();
    FPDFText_ClosePage(text);
    FPDF_ClosePage(page);
    FPDF_CloseDocument(doc);

    const QByteArray broken("%PDF-1.4 truncated");
    EXPECT_EQ(FPDF_LoadMemDocument(broken.constData(), int(broken.size()), nullptr), nullptr);
    EXPECT_NE(FPDF_GetLastError(), static_cast<unsigned long>(FPDF_ERR_SUCCESS));
    FPDF_DestroyLibrary();
}

TEST(Dependencies, ZxingReadsBackTheQrCodeItWrote)
{
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setMargin(4);
    const ZXing::BitMatrix matrix = writer.encode(L"VELLUMO-12345", 200, 200);
    std::vector<uint8_t> pixels(size_t(matrix.width()) * matrix.height());
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            pixels[size_t(y) * matrix.width() + x] = matrix.get(x, y) ? 0 : 255;
    const ZXing::ImageView view(pixels.data(), matrix.width(), matrix.height(), ZXing::ImageFormat::Lum);
    const ZXing::Result result = ZXing::ReadBarcode(view);
    ASSERT_TRUE(result.isValid());
    EXPECT_EQ(result.format(), ZXing::BarcodeFormat::QRCode);
    EXPECT_EQ(result.text(), L"VELLUMO-12345");
}

TEST(Dependencies, LeptonicaBinarisesAPage)
{
    PIX* grey = pixCreate(120, 80, 8);
    ASSERT_NE(grey, nullptr);
    pixSetAllArbitrary(grey, 220);
    for (int y = 30; y < 50; ++y)
        for (int x = 20; x < 100; ++x)
            pixSetPixel(grey, x, y, 30);
    PIX* binary = pixThresholdToBinary(grey, 128);
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(pixGetDepth(binary), 1);
    l_int32 black = 0;
    pixCountPixels(binary, &black, nullptr);
    // Values below the threshold become set bits, so 30 counts as black and 220 does not. The
    // half-open loops cover 80 columns and 20 rows, 1600 pixels.
    EXPECT_EQ(black, 80 * 20);
    pixDestroy(&binary);
    pixDestroy(&grey);
}

TEST(Dependencies, FreetypeLoadsAGlyphFromTheInstalledCjkFont)
{
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    const std::string font = std::string(QUILLO_TEST_FONTS_DIR) + "/NotoSansSC-Regular.ttf";
    ASSERT_EQ(FT_New_Face(library, font.c_str(), 0, &face), 0) << font;
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 32), 0);
    const FT_UInt glyph = FT_Get_Char_Index(face, 0x4E2D); // 中
    // Index 0 means the font lacks the character. Its placeholder box could still pass the size
    // checks below.
    ASSERT_NE(glyph, 0u);
    ASSERT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_RENDER), 0);
    // The slot belongs to the face, so the bitmap is read before FT_Done_Face.
    EXPECT_GT(face->glyph->bitmap.width, 10u);
    EXPECT_GT(face->glyph->bitmap.rows, 10u);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST(Dependencies, LibzipRoundTripsAnArchive)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("a.zip")));
    int error = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    static const char payload[] = "<ofd:OFD xmlns:ofd=\"http://www.ofdspec.org/2016\"/>";
    // The length leaves out the terminating zero. The final 0 keeps ownership with the caller, and
    // libzip reads the buffer only in zip_close, so the payload must live until then.
    zip_source_t* source = zip_source_buffer(archive, payload, sizeof(payload) - 1, 0);
    ASSERT_GE(zip_file_add(archive, "OFD.xml", source, ZIP_FL_ENC_UTF_8), 0);
    // Closing is what writes the archive to disk and frees the handle, so reading back needs a
    // fresh zip_open.
    ASSERT_EQ(zip_close(archive), 0);

    archive = zip_open(path.constData(), ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    zip_stat_t st;
    ASSERT_EQ(zip_stat(archive, "OFD.xml", 0, &st), 0);
    std::string back(st.size, '\0');
    zip_file_t* file = zip_fopen(archive, "OFD.xml", 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(zip_fread(file, back.data(), st.size), static_cast<zip_int64_t>(st.size));
    zip_fclose(file);
    zip_close(archive);
    EXPECT_EQ(back, payload);
}

TEST(Dependencies, OpenCvLoadsTheFaceCascade)
{
    cv::CascadeClassifier cascade;
    ASSERT_TRUE(cascade.load(std::string(QUILLO_TEST_OPENCV_DATA_DIR) + "/haarcascades/haarcascade_frontalface_default.xml"));
    // Mat takes rows first: 240 high and 320 wide. A uniform image has no contrast for the cascade
    // to match, so no face may be reported.
    cv::Mat blank(240, 320, CV_8UC1, cv::Scalar(255));
    std::vector<cv::Rect> faces;
    cascade.detectMultiScale(blank, faces);
    EXPECT_TRUE(faces.empty());
}

} // namespace
