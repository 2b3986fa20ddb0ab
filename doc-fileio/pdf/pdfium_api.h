/*
 * Gives the program a C-linkage view of PDFium, built from opaque handles, plain structs,
 * constants and functions. Control runs from library start-up to a document, then a page, then
 * that page's text, objects or rendered bitmap, and handles are released in the reverse order. New
 * documents take a second path: create an object, fill it, insert it, generate the page content,
 * save. Failure comes back as a null handle or a zero result, so callers check every step before
 * using what it gave.
 */
#pragma once

// The PDFium entry points this program calls, declared from PDFium's
// documented C interface. The library ships without headers, so every
// declaration here must match the documented signature exactly; each one is
// exercised by a test.

#include <cstddef>

extern "C" {

// The handle structs are never defined here, so a handle cannot be dereferenced or deleted, yet
// passing a page where a document is expected still fails to compile.
typedef struct fpdf_document_t__* FPDF_DOCUMENT;
typedef struct fpdf_page_t__* FPDF_PAGE;
typedef struct fpdf_bitmap_t__* FPDF_BITMAP;
typedef struct fpdf_textpage_t__* FPDF_TEXTPAGE;
typedef struct fpdf_pageobject_t__* FPDF_PAGEOBJECT;
typedef struct fpdf_clippath_t__* FPDF_CLIPPATH;
typedef const struct fpdf_pathsegment_t* FPDF_PATHSEGMENT;
typedef struct fpdf_font_t__* FPDF_FONT;

// An int rather than a C++ bool: test it for non-zero instead of comparing it with one particular
// value.
typedef int FPDF_BOOL;
// 32 bits wide on 64-bit Windows but 64 bits on 64-bit Linux and macOS, so lengths passed as
// unsigned long can narrow on one platform only.
typedef unsigned long FPDF_DWORD;
typedef const char* FPDF_STRING;
typedef const char* FPDF_BYTESTRING;
typedef unsigned short FPDF_WCHAR;
// UTF-16 units ending in a zero unit. A wchar_t string does not fit where wchar_t has four bytes.
typedef const unsigned short* FPDF_WIDESTRING;

// Library configuration, version 2 layout.
typedef struct FPDF_LIBRARY_CONFIG_ {
    // Tells the library how many of the fields below it may read. A number above 2 would promise
    // fields this struct does not have.
    int version;
    const char** m_pUserFontPaths;
    void* m_pIsolate;
    unsigned int m_v8EmbedderSlot;
} FPDF_LIBRARY_CONFIG;

// Image object metadata of FPDFImageObj_GetImageMetadata.
typedef struct FPDF_IMAGEOBJ_METADATA {
    unsigned int width;
    unsigned int height;
    // Depends on the size drawn, not on the image alone: 1000 pixels across 360 points (5 inches)
    // give 200 dpi.
    float horizontal_dpi;
    float vertical_dpi;
    unsigned int bits_per_pixel;
    int colorspace;
    int marked_content_id;
} FPDF_IMAGEOBJ_METADATA;

// Transform of a page object: x' = a*x + c*y + e, y' = b*x + d*y + f.
typedef struct _FS_MATRIX_ {
    // With a=200, b=0, c=0, d=100, e=10, f=20 the corner (1, 1) of an image's unit square lands at
    // (210, 120).
    float a;
    float b;
    float c;
    float d;
    float e;
    float f;
} FS_MATRIX;

// A rectangle in page space, as FPDF_GetPageBoundingBox fills it.
typedef struct _FS_RECTF_ {
    // Page space has y growing upwards, so top is normally the larger value. The order differs
    // from the out parameters of FPDFPageObj_GetBounds.
    float left;
    float top;
    float right;
    float bottom;
} FS_RECTF;

// Colour space families of FPDF_IMAGEOBJ_METADATA::colorspace.
enum : int {
    // The numbering has a gap before 7, and the library may report families not named here, so
    // code that switches on them needs a default.
    FPDF_COLORSPACE_UNKNOWN = 0,
    FPDF_COLORSPACE_DEVICEGRAY = 1,
    FPDF_COLORSPACE_DEVICERGB = 2,
    FPDF_COLORSPACE_DEVICECMYK = 3,
    FPDF_COLORSPACE_ICCBASED = 7,
};

// Text render modes of FPDFTextObj_Get/SetTextRenderMode (those used here).
enum : int {
    FPDF_TEXTRENDERMODE_INVISIBLE = 3,
};

// Read source handed to the JPEG loaders: a block callback over m_Param.
typedef struct FPDF_FILEACCESS {
    unsigned long m_FileLen;
    // Must deliver exactly `size` bytes from `position` and return non-zero, or zero on failure.
    // Reads may jump about, so the source has to be seekable.
    int (*m_GetBlock)(void* param, unsigned long position, unsigned char* pBuf, unsigned long size);
    void* m_Param;
} FPDF_FILEACCESS;

// Write sink of FPDF_SaveAsCopy (version 1).
typedef struct FPDF_FILEWRITE_ {
    int version;
    // Receives the struct itself and no separate user pointer, so a sink keeps its own state in an
    // object that begins with or derives from this struct.
    int (*WriteBlock)(struct FPDF_FILEWRITE_* pThis, const void* pData, unsigned long size);
} FPDF_FILEWRITE;

// Page object types of FPDFPageObj_GetType.
enum : int {
    FPDF_PAGEOBJ_UNKNOWN = 0,
    FPDF_PAGEOBJ_TEXT = 1,
    FPDF_PAGEOBJ_PATH = 2,
    FPDF_PAGEOBJ_IMAGE = 3,
    FPDF_PAGEOBJ_SHADING = 4,
    // A form holds objects of its own, which FPDFPage_CountObjects does not include in the page's
    // count.
    FPDF_PAGEOBJ_FORM = 5,
};

// FPDF_GetLastError codes.
enum : unsigned long {
    FPDF_ERR_SUCCESS = 0,
    FPDF_ERR_UNKNOWN = 1,
    FPDF_ERR_FILE = 2,
    FPDF_ERR_FORMAT = 3,
    FPDF_ERR_PASSWORD = 4,
    FPDF_ERR_SECURITY = 5,
    FPDF_ERR_PAGE = 6,
};

// Bitmap formats of FPDFBitmap_CreateEx.
enum : int {
    // Colour bytes run blue, green, red. A BGR row of 101 pixels needs 303 bytes, or a stride of
    // 304 when rows are aligned to four.
    FPDFBitmap_Unknown = 0,
    FPDFBitmap_Gray = 1,
    FPDFBitmap_BGR = 2,
    FPDFBitmap_BGRx = 3,
    FPDFBitmap_BGRA = 4,
};

// Render flags of FPDF_RenderPageBitmap.
enum : int {
    // Bits to be combined with |: FPDF_ANNOT | FPDF_PRINTING is 0x801.
    FPDF_ANNOT = 0x01,
    FPDF_LCD_TEXT = 0x02,
    FPDF_NO_NATIVETEXT = 0x04,
    FPDF_GRAYSCALE = 0x08,
    FPDF_PRINTING = 0x800,
};

void FPDF_InitLibraryWithConfig(const FPDF_LIBRARY_CONFIG* config);
void FPDF_DestroyLibrary();
// Meaningful right after a failed load; read it before another PDFium call can replace it.
unsigned long FPDF_GetLastError();

FPDF_DOCUMENT FPDF_LoadDocument(FPDF_STRING file_path, FPDF_BYTESTRING password);
// The buffer is not copied, so it must stay alive and unchanged until the document is closed.
FPDF_DOCUMENT FPDF_LoadMemDocument(const void* data_buf, int size, FPDF_BYTESTRING password);
void FPDF_CloseDocument(FPDF_DOCUMENT document);
int FPDF_GetPageCount(FPDF_DOCUMENT document);

FPDF_PAGE FPDF_LoadPage(FPDF_DOCUMENT document, int page_index);
void FPDF_ClosePage(FPDF_PAGE page);
float FPDF_GetPageWidthF(FPDF_PAGE page);
float FPDF_GetPageHeightF(FPDF_PAGE page);
double FPDF_GetPageWidth(FPDF_PAGE page);
double FPDF_GetPageHeight(FPDF_PAGE page);
int FPDF_GetPageSizeByIndex(FPDF_DOCUMENT document, int page_index, double* width, double* height);

// A non-null first_scan remains the caller's memory: it must outlive the bitmap, and
// FPDFBitmap_Destroy does not free it.
FPDF_BITMAP FPDFBitmap_CreateEx(int width, int height, int format, void* first_scan, int stride);
void FPDFBitmap_Destroy(FPDF_BITMAP bitmap);
// The sizes are those of the whole page in pixels, not of the bitmap. For a 500-pixel-wide tile of
// a page 2000 wide, start_x=-500 shows columns 500 to 999. Drawing goes over the existing pixels,
// so fill the background first.
void FPDF_RenderPageBitmap(FPDF_BITMAP bitmap, FPDF_PAGE page, int start_x, int start_y,
                           int size_x, int size_y, int rotate, int flags);
FPDF_BOOL FPDF_PageToDevice(FPDF_PAGE page, int start_x, int start_y, int size_x, int size_y, int rotate,
                            double page_x, double page_y, int* device_x, int* device_y);

FPDF_TEXTPAGE FPDFText_LoadPage(FPDF_PAGE page);
void FPDFText_ClosePage(FPDF_TEXTPAGE text_page);
int FPDFText_CountChars(FPDF_TEXTPAGE text_page);
// `result` needs room for count + 1 units because a terminator is written: 10 characters take 11.
int FPDFText_GetText(FPDF_TEXTPAGE text_page, int start_index, int count, unsigned short* result);
unsigned int FPDFText_GetUnicode(FPDF_TEXTPAGE text_page, int index);
FPDF_BOOL FPDFText_GetCharBox(FPDF_TEXTPAGE text_page, int index, double* left, double* right, double* bottom,
                              double* top);

int FPDFPage_CountObjects(FPDF_PAGE page);
// The page keeps ownership, so the handle must not be destroyed and is invalid once the page is
// closed.
FPDF_PAGEOBJECT FPDFPage_GetObject(FPDF_PAGE page, int index);
int FPDFPageObj_GetType(FPDF_PAGEOBJECT page_object);
FPDF_BOOL FPDFPageObj_GetBounds(FPDF_PAGEOBJECT page_object, float* left, float* bottom, float* right,
                                float* top);
FPDF_BOOL FPDFImageObj_GetImagePixelSize(FPDF_PAGEOBJECT image_object, unsigned int* width,
                                         unsigned int* height);
FPDF_BOOL FPDFImageObj_GetImageMetadata(FPDF_PAGEOBJECT image_object, FPDF_PAGE page,
                                        FPDF_IMAGEOBJ_METADATA* metadata);
// Returns the bytes with their filters still applied, so a DCTDecode image yields its JPEG data.
// Call with a null buffer first to learn the length.
unsigned long FPDFImageObj_GetImageDataRaw(FPDF_PAGEOBJECT image_object, void* buffer, unsigned long buflen);
int FPDFImageObj_GetImageFilterCount(FPDF_PAGEOBJECT image_object);
// The length includes the closing zero: "DCTDecode" needs 10 bytes.
unsigned long FPDFImageObj_GetImageFilter(FPDF_PAGEOBJECT image_object, int index, void* buffer,
                                          unsigned long buflen);
FPDF_BOOL FPDFPageObj_GetMatrix(FPDF_PAGEOBJECT page_object, FS_MATRIX* matrix);
FPDF_BOOL FPDFPageObj_HasTransparency(FPDF_PAGEOBJECT page_object);
int FPDFPageObj_CountMarks(FPDF_PAGEOBJECT page_object);
int FPDFTextObj_GetTextRenderMode(FPDF_PAGEOBJECT text);
FPDF_BOOL FPDFTextObj_SetTextRenderMode(FPDF_PAGEOBJECT text, int render_mode);
FPDF_CLIPPATH FPDFPageObj_GetClipPath(FPDF_PAGEOBJECT page_object);
int FPDFClipPath_CountPaths(FPDF_CLIPPATH clip_path);
int FPDFClipPath_CountPathSegments(FPDF_CLIPPATH clip_path, int path_index);
FPDF_PATHSEGMENT FPDFClipPath_GetPathSegment(FPDF_CLIPPATH clip_path, int path_index, int segment_index);
FPDF_BOOL FPDFPathSegment_GetPoint(FPDF_PATHSEGMENT segment, float* x, float* y);
// Counted in clockwise quarter turns, so 1 means 90 degrees.
int FPDFPage_GetRotation(FPDF_PAGE page);
int FPDFPage_GetAnnotCount(FPDF_PAGE page);
FPDF_BOOL FPDF_GetPageBoundingBox(FPDF_PAGE page, FS_RECTF* rect);

// Editing: building new documents.
FPDF_DOCUMENT FPDF_CreateNewDocument();
FPDF_PAGE FPDFPage_New(FPDF_DOCUMENT document, int page_index, double width, double height);
FPDF_PAGEOBJECT FPDFPageObj_NewImageObj(FPDF_DOCUMENT document);
// The data behind file_access may be read after this returns, so it must outlive the call; the
// inline variant reads it during the call.
FPDF_BOOL FPDFImageObj_LoadJpegFile(FPDF_PAGE* pages, int count, FPDF_PAGEOBJECT image_object,
                                    FPDF_FILEACCESS* file_access);
FPDF_BOOL FPDFImageObj_LoadJpegFileInline(FPDF_PAGE* pages, int count, FPDF_PAGEOBJECT image_object,
                                          FPDF_FILEACCESS* file_access);
FPDF_BOOL FPDFImageObj_SetBitmap(FPDF_PAGE* pages, int count, FPDF_PAGEOBJECT image_object,
                                 FPDF_BITMAP bitmap);
FPDF_PAGEOBJECT FPDFPageObj_NewTextObj(FPDF_DOCUMENT document, FPDF_BYTESTRING font, float font_size);
FPDF_BOOL FPDFText_SetText(FPDF_PAGEOBJECT text_object, FPDF_WIDESTRING text);

// Fonts and text objects in a loaded font (fpdf_edit.h).
enum { FPDF_FONT_TYPE1 = 1, FPDF_FONT_TRUETYPE = 2 };
FPDF_FONT FPDFText_LoadFont(FPDF_DOCUMENT document, const unsigned char* data, unsigned int size, int font_type,
                            FPDF_BOOL cid);
FPDF_FONT FPDFText_LoadStandardFont(FPDF_DOCUMENT document, FPDF_BYTESTRING font);
void FPDFFont_Close(FPDF_FONT font);
// `glyph` is the character's Unicode code point; the advance width at font_size.
FPDF_BOOL FPDFFont_GetGlyphWidth(FPDF_FONT font, unsigned int glyph, float font_size, float* width);
FPDF_PAGEOBJECT FPDFPageObj_CreateTextObj(FPDF_DOCUMENT document, FPDF_FONT font, float font_size);
FPDF_BOOL FPDFPageObj_SetFillColor(FPDF_PAGEOBJECT page_object, unsigned int R, unsigned int G, unsigned int B,
                                   unsigned int A);
FPDF_BOOL FPDFPageObj_SetStrokeColor(FPDF_PAGEOBJECT page_object, unsigned int R, unsigned int G, unsigned int B,
                                     unsigned int A);
// For objects that were never inserted; destroying one a page already owns would free it twice.
void FPDFPageObj_Destroy(FPDF_PAGEOBJECT page_object);
// Applied on top of the object's present matrix. A new image covers a unit square, so a=595 and
// d=842 stretch it over a 595 by 842 point page.
void FPDFPageObj_Transform(FPDF_PAGEOBJECT page_object, double a, double b, double c, double d, double e,
                           double f);
// Hands the object over to the page, which frees it from then on.
void FPDFPage_InsertObject(FPDF_PAGE page, FPDF_PAGEOBJECT page_object);
// Needed after the last change and before the page is closed or the document saved, otherwise
// inserted objects are missing from the output.
FPDF_BOOL FPDFPage_GenerateContent(FPDF_PAGE page);
FPDF_BOOL FPDF_SaveAsCopy(FPDF_DOCUMENT document, FPDF_FILEWRITE* file_write, FPDF_DWORD flags);

// Page import (fpdf_ppo.h): copies the pages page_indices[0 .. length) of
// src_doc, the first at index, into dest_doc.
FPDF_BOOL FPDF_ImportPagesByIndex(FPDF_DOCUMENT dest_doc, FPDF_DOCUMENT src_doc, const int* page_indices,
                                  unsigned long length, int index);

} // extern "C"
