/*
 * Pins the positions of several EditUiEvent alternatives at compile time and checks at run time
 * that the variant survives a trip through QVariant. The test registers the type by name, looks it
 * up again and sends one barcode event through, comparing both the index and the text that come
 * back. It also checks the status that two outcome records carry by default.
 */
#include "doc-app/facade/edit_workspace_facade_events.h"

#include <QMetaType>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

using doc::ui::EditUiEvent;

// The alternatives' positions are what the presenter and the edit page
// switch on.
static_assert(std::is_same_v<std::variant_alternative_t<0, EditUiEvent>, doc::app::WorkspaceSessionMessage>);
// An alternative inserted anywhere before this one shifts it and stops the build here.
static_assert(std::is_same_v<std::variant_alternative_t<5, EditUiEvent>, doc::app::WorkspaceTextRecognitionReady>);
static_assert(std::is_same_v<std::variant_alternative_t<6, EditUiEvent>, doc::app::WorkspaceBarcodeRecognitionReady>);
static_assert(std::is_same_v<std::variant_alternative_t<13, EditUiEvent>, doc::app::WorkspaceOutputOutcome>);
static_assert(std::is_same_v<std::variant_alternative_t<17, EditUiEvent>, doc::app::SafeLeaveOutcome>);

TEST(EditUiEvent, TravelsUnderItsRegisteredNameWithItsContents)
{
    // The lookup by name finds the alias once it is registered, so this call has to come first.
    qRegisterMetaType<EditUiEvent>("doc::ui::EditUiEvent");
    const QMetaType type = QMetaType::fromName("doc::ui::EditUiEvent");
    ASSERT_TRUE(type.isValid());
    EXPECT_EQ(type, QMetaType::fromType<EditUiEvent>());

    doc::app::WorkspaceBarcodeRecognitionReady ready;
    ready.result.barcodes.append({QStringLiteral("4006381333931"), QStringLiteral("EAN-13"), QRectF(1, 2, 3, 4)});
    const QVariant carried = QVariant::fromValue(EditUiEvent(ready));
    const EditUiEvent back = carried.value<EditUiEvent>();
    ASSERT_EQ(back.index(), 6u);
    EXPECT_EQ(std::get<doc::app::WorkspaceBarcodeRecognitionReady>(back).result.barcodes.first().text,
              QStringLiteral("4006381333931"));

    // Defaults report failure where a record says so.
    EXPECT_EQ(doc::app::WorkspaceOutputOutcome{}.status, 2);
    EXPECT_EQ(doc::app::WorkspaceDocumentBatchOutcome{}.status, 2);
}

} // namespace
