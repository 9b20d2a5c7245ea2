// The colour rules of the themes screens: typed hexadecimal colours, HSV round trips and drags
// of the colour picker, what the previews read from a catalog theme's data, the editor's working
// values (defaults, the dark and light switch, the manifest they make) and the address of an
// uploaded picture.
#include <QtTest>

#include "presentation/theme/utils/color_picker_math.h"
#include "presentation/theme/utils/theme_preview.h"
#include "presentation/theme/view/color_picker_model.h"
#include "presentation/theme/view/theme_editor_model.h"
#include "themes_test_support.h"

using namespace pylo::hub;
using namespace pylo::core;
namespace cp = pylo::hub::color_picker;

namespace {
QString T(const char *s) { return QString::fromUtf8(s); }
// Folds a refused colour into the word "none", so a data table can hold good and refused input in
// one text column.
QString hexOf(std::optional<Argb> c) { return c ? cp::toHex(*c) : QStringLiteral("none"); }
} // namespace

// Qt Test runs each slot with a _data partner once per row of that partner's table, and QFETCH
// reads the columns by name, so a column name and its type must match in both places.
class TstThemeColors : public QObject {
    Q_OBJECT

private slots:
    void typedHex_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("colour");
        QTest::newRow("six digits") << "0056C6"
                                    << "FF0056C6";
        QTest::newRow("six with #, lower case") << "#0056c6"
                                                << "FF0056C6";
        QTest::newRow("six with 0x") << "0x0056C6"
                                     << "FF0056C6";
        QTest::newRow("eight keep their alpha") << "800056C6"
                                                << "800056C6";
        // Six digits get FF as their alpha, but here all eight were typed, so the leading 00 is a
        // real alpha and must not be taken for a missing one.
        QTest::newRow("eight from 00 are transparent") << "#000056C6"
                                                       << "000056C6";
        // Three digits are not doubled as in CSS. The text is read as the plain number 0xFFF, and
        // as no alpha is added, the colour comes out fully transparent.
        QTest::newRow("three digits: high bytes 0") << "fff"
                                                    << "00000FFF";
        // Longer numbers lose their top digits: 0x1FF0056C6 keeps its low 32 bits, FF0056C6.
        QTest::newRow("nine digits keep the low eight") << "1FF0056C6"
                                                        << "FF0056C6";
        QTest::newRow("ten with #") << "#ABFF0056C6"
                                    << "FF0056C6";
        // The field lets a capital X through (see hexFieldInput), so the parser has to be the one
        // that refuses it. pickerField depends on the same rule.
        QTest::newRow("a capital X is no hex") << "0X12"
                                               << "none";
        QTest::newRow("empty") << ""
                               << "none";
        QTest::newRow("only #") << "##"
                                << "none";
        QTest::newRow("not hex") << "12G456"
                                 << "none";
    }
    void typedHex() {
        QFETCH(QString, typed);
        QFETCH(QString, colour);
        QCOMPARE(hexOf(cp::parseHex(typed)), colour);
    }

    void hexFieldInput_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        // Filtering drops single characters and keeps the rest in order, so a colour pasted with
        // spaces survives: the # stays, the spaces and both z go.
        QTest::newRow("spaces and letters dropped") << "# 00 56 zz C6"
                                                    << "#0056C6";
        QTest::newRow("x and X stay") << "0x12X"
                                      << "0x12X";
        // Ten characters leave room for the longest useful form, 0x and eight digits. Sixteen
        // valid characters are cut after the tenth.
        QTest::newRow("at most ten") << "0123456789ABCDEF"
                                     << "0123456789";
        // A full-width 3 counts as a digit in Unicode, so a filter built on QChar::isDigit would
        // let it in. Just the ASCII characters 1, 2 and 4 may remain.
        QTest::newRow("Cyrillic and full-width digits dropped") << T("аб12３4") << "124";
    }
    void hexFieldInput() {
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        QCOMPARE(cp::filterHexInput(pasted), kept);
    }

    // "Готово" without a change answers the initial colour: the conversion is exact.
    void presetsRoundTrip() {
        // Compares as text, so a failure shows the two colours in readable hexadecimal.
        for (quint32 v : cp::kPresets) {
            const Argb c{v};
            QCOMPARE(cp::toHex(cp::argbOf(cp::hsvOf(c))), cp::toHex(c));
        }
        // Alphas other than FF have to survive too. 00FFFFFF must keep its white although nothing
        // of it is visible, and the values next to black and white are where a rounding error of
        // one step would show first.
        for (quint32 v : {0x80123456u, 0x00FFFFFFu, 0xFF010203u, 0xFFFEFDFCu, 0x7F7F7F7Fu})
            QCOMPARE(cp::toHex(cp::argbOf(cp::hsvOf(Argb{v}))), cp::toHex(Argb{v}));
        // Every 8-bit colour of a coarse grid as well.
        for (int r = 0; r < 256; r += 15)
            for (int g = 0; g < 256; g += 17)
                for (int b = 0; b < 256; b += 13) {
                    // The steps give 18 reds, 16 greens and 20 blues, 5760 colours in all. Alpha
                    // stays at 255, since the values above already vary it.
                    const Argb c = Argb::fromChannels(255, quint8(r), quint8(g), quint8(b));
                    QCOMPARE(cp::argbOf(cp::hsvOf(c)).value, c.value);
                }
    }

    void greysHaveNoHue() {
        // Black, white and the greys between have three equal channels, so no hue can be worked
        // out from them and the conversion has to settle on 0 instead of dividing by a zero range.
        for (quint32 v : {0xFFFFFFFFu, 0xFF000000u, 0xFF212121u, 0xFF808080u}) {
            cp::Hsv hsv = cp::hsvOf(Argb{v});
            QCOMPARE(hsv.hue, 0.0);
            QCOMPARE(hsv.saturation, 0.0);
            // Moving the hue changes the hue, not the grey.
            hsv = cp::dragHue(hsv, 50, 100);
            // Half of a strip 100 wide is half of the circle: 50 / 100 * 360 = 180.
            QCOMPARE(hsv.hue, 180.0);
            // At saturation 0 the hue has no effect on the channels, so the colour is unchanged
            // while the Hsv remembers 180. Converting that colour back would give hue 0 again,
            // which is why a picker has to hold on to the Hsv between drags.
            QCOMPARE(cp::argbOf(hsv).value, v);
        }
    }

    // One pointer position feeds all three drags: x and y for the square of 200 by 72, x alone for
    // the hue and alpha strips, both 200 wide.
    void dragsClampAtTheEdges_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("saturation");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("alpha");
        // 50 / 200 gives 0.25 for saturation and alpha and 0.25 * 360 = 90 for the hue. Value runs
        // from the bottom up, so y = 18 gives 1 - 18 / 72 = 0.75.
        QTest::newRow("inside") << 50.0 << 18.0 << 0.25 << 0.75 << 90.0 << 0.25;
        // Above the top edge the value is 1, not 0, because the vertical axis is turned round.
        QTest::newRow("left of and above") << -30.0 << -10.0 << 0.0 << 1.0 << 0.0 << 0.0;
        // The hue stops at 360 and is not wrapped to 0, or the handle would jump to the other end
        // of the strip.
        QTest::newRow("right of and below") << 900.0 << 400.0 << 1.0 << 0.0 << 360.0 << 1.0;
        // The edge itself belongs to the range and gives the same result as a point far outside
        // it.
        QTest::newRow("the far corner") << 200.0 << 72.0 << 1.0 << 0.0 << 360.0 << 1.0;
    }
    void dragsClampAtTheEdges() {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, saturation);
        QFETCH(double, value);
        QFETCH(double, hue);
        QFETCH(double, alpha);
        // Hue 200 and alpha 0.5 differ from what the rows expect of the strips, so a drag that
        // wrote to the wrong component would be noticed.
        const cp::Hsv start{200, 0.5, 0.5, 0.5};
        const cp::Hsv square = cp::dragSquare(start, x, y, 200, 72);
        QCOMPARE(square.saturation, saturation);
        QCOMPARE(square.value, value);
        // A drag in the square moves saturation and value; hue and alpha must come through as they
        // were.
        QCOMPARE(square.hue, 200.0);
        QCOMPARE(square.alpha, 0.5);
        QCOMPARE(cp::dragHue(start, x, 200).hue, hue);
        QCOMPARE(cp::dragAlpha(start, x, 200).alpha, alpha);
    }

    void primaryColourOfThemeData_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("asText");
        QTest::addColumn<QString>("colour");
        QTest::newRow("accent") << QByteArray("{\"_accent_color\":\"#FF112233\"}") << false << "FF112233";
        // The data may arrive as an object or as text holding that object; both have to give the
        // same colour.
        QTest::newRow("accent as JSON text") << QByteArray("{\"_accent_color\":\"112233\"}") << true << "FF112233";
        // An unreadable colour does not end the search, it passes on to the next key. The number
        // is the ARGB value in decimal: 4278212294 is 0xFF0056C6.
        QTest::newRow("a number under primaryColor")
            << QByteArray("{\"_accent_color\":\"синий\",\"primaryColor\":4278212294}") << false << "FF0056C6";
        QTest::newRow("0x form under accentColor") << QByteArray("{\"accentColor\":\"0x80112233\"}") << false << "80112233";
        // A boolean is neither a number nor text, so primaryColor is passed over and the lecture
        // colour is reached.
        QTest::newRow("lecture last") << QByteArray("{\"primaryColor\":true,\"_color_lecture\":\"#4CAF50\"}") << false
                                      << "FF4CAF50";
        QTest::newRow("nothing readable") << QByteArray("{\"primaryColor\":\"zz\"}") << false << "none";
        QTest::newRow("a list") << QByteArray("[1]") << false << "none";
        // The outer value is a valid JSON string, so the parse in the test succeeds; it is the
        // second parse, of the text inside, that fails and must end in no colour.
        QTest::newRow("text that is not JSON") << QByteArray("\"{не json\"") << false << "none";
        QTest::newRow("null") << QByteArray("null") << false << "none";
    }
    void primaryColourOfThemeData() {
        QFETCH(QByteArray, data);
        QFETCH(bool, asText);
        QFETCH(QString, colour);
        Json value = Json::parse(data.toStdString());
        // Replaces the object by a JSON string that contains it, which is what the "asText" rows
        // need.
        if (asText)
            value = value.dump();
        QCOMPARE(hexOf(theme_preview::extractPrimaryFromThemeData(value)), colour);
    }

    // The rows name a kind of damage instead of holding data, because each case is made from one
    // good manifest by a single change.
    void manifestOfThemeData_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("reads");
        QTest::newRow("object") << "object" << true;
        QTest::newRow("JSON text") << "text" << true;
        QTest::newRow("text that is not JSON") << "notJson" << false;
        QTest::newRow("a list") << "list" << false;
        QTest::newRow("no name") << "noName" << false;
        // One field of the wrong type makes the whole manifest unreadable; it is not replaced by a
        // default.
        QTest::newRow("a mistyped flag") << "badFlag" << false;
        QTest::newRow("null") << "null" << false;
    }
    void manifestOfThemeData() {
        QFETCH(QString, kind);
        QFETCH(bool, reads);
        Json m = themes_test::manifestJson(T("Море"));
        Json value = m;
        if (kind == QLatin1String("text"))
            value = m.dump();
        else if (kind == QLatin1String("notJson"))
            value = "{{";
        else if (kind == QLatin1String("list"))
            value = Json::array({m});
        else if (kind == QLatin1String("noName"))
            value.erase("_name");
        else if (kind == QLatin1String("badFlag"))
            value["_is_dark"] = "да";
        else if (kind == QLatin1String("null"))
            value = nullptr;
        const auto manifest = theme_preview::manifestFromThemeData(value);
        // On a mismatch QCOMPARE leaves the function, so the optional is not dereferenced below
        // when it is unexpectedly empty.
        QCOMPARE(manifest.has_value(), reads);
        if (reads)
            QCOMPARE(manifest->name, T("Море"));
    }

    void previewBackground_data() {
        QTest::addColumn<bool>("mask");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("frame");
        QTest::newRow("mask on, light: its own colour") << true << false << "FFFAFAFF";
        QTest::newRow("mask on, dark: its own colour") << true << true << "FF101014";
        // Without the mask the frame does not take the theme's own colour: FFF9F9FF instead of
        // FFFAFAFF in light, FF0E0E12 instead of FF101014 in dark.
        QTest::newRow("mask off, light") << false << false << "FFF9F9FF";
        QTest::newRow("mask off, dark") << false << true << "FF0E0E12";
    }
    void previewBackground() {
        QFETCH(bool, mask);
        QFETCH(bool, dark);
        QFETCH(QString, frame);
        Json m = themes_test::manifestJson(QStringLiteral("x"), dark);
        // Set in the JSON before it is read, so the flag takes the same way into the manifest as a
        // stored one.
        m["_background_color_mask"] = mask;
        QCOMPARE(cp::toHex(theme_preview::previewBackground(CustomThemeManifest::fromJson(m))), frame);
    }

    // A new theme starts light with the light defaults; the switch swaps all fifteen only while
    // none was changed, in either direction.
    void darkAndLightSwitch() {
        EditorValues v = EditorValues::lightDefaults();
        QVERIFY(!v.isDark);
        QVERIFY(v.mask);
        QVERIFY(!v.backgroundImage);
        v.switchDarkMode(true);
        // The editor's colours and the slot table share one order: index i means the same colour
        // in both, and this test and the switch break if either is reordered alone.
        for (size_t i = 0; i < kEditorColorSlots.size(); ++i)
            QCOMPARE(v.colors[i].value, kEditorColorSlots[i].dark);
        // The dark defaults count as unchanged as well, otherwise the way back to light would be
        // blocked after the first switch.
        v.switchDarkMode(false);
        for (size_t i = 0; i < kEditorColorSlots.size(); ++i)
            QCOMPARE(v.colors[i].value, kEditorColorSlots[i].light);
        // If a slot had equal light and dark colours, the loops above could not tell whether it
        // had been swapped.
        for (const EditorColorSlot &slot : kEditorColorSlots)
            QVERIFY2(slot.light != slot.dark, slot.key);

        // One colour that is not a default is enough to hold back the swap for the whole set.
        v.colors[3] = Argb{0xFF123456};
        v.switchDarkMode(true);
        QVERIFY(v.isDark);
        // The flag turned dark, yet slot 0, which nobody touched, still has its light colour: a
        // user's palette is never half replaced.
        QCOMPARE(v.colors[0].value, kEditorColorSlots[0].light);
        QCOMPARE(v.colors[3].value, 0xFF123456u);
    }

    void manifestBuilding_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("builtName");
        QTest::addColumn<QString>("builtDescription"); // "null" when absent
        QTest::addColumn<QString>("builtImage");
        QTest::newRow("trimmed") << T("  Океан ") << T(" Синяя ") << "https://h/a.png" << T("Океан") << T("Синяя")
                                 << "https://h/a.png";
        // A name is required, so a blank one gets a placeholder, while a blank description and an
        // empty image address are left out of the manifest altogether.
        QTest::newRow("blank name and description") << "   "
                                                    << "   "
                                                    << "" << T("Без названия") << "null"
                                                    << "null";
    }
    void manifestBuilding() {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, image);
        QFETCH(QString, builtName);
        QFETCH(QString, builtDescription);
        QFETCH(QString, builtImage);
        EditorValues v = EditorValues::lightDefaults();
        v.name = name;
        v.description = description;
        // An empty text is set here, not an absent value, so the second row proves that manifest()
        // turns one into the other.
        v.backgroundImage = image;
        const CustomThemeManifest m = v.manifest();
        QCOMPARE(m.name, builtName);
        QCOMPARE(m.description.value_or(QStringLiteral("null")), builtDescription);
        QCOMPARE(m.backgroundImage.value_or(QStringLiteral("null")), builtImage);
        // Two samples that the light defaults reach the named fields of the manifest.
        QCOMPARE(m.accentColor.value, 0xFF0056C6u);
        QCOMPARE(m.colorOther.value, 0xFF9E9E9Eu);
        // What is stored reads back to the same values.
        const EditorValues back = EditorValues::fromManifest(CustomThemeManifest::fromText(m.toJson().dump()));
        // Compares the whole array, so a colour that is lost, or written under one key and read
        // from another, shows up here.
        QCOMPARE(back.colors, v.colors);
    }

    // The field keeps what was typed; a drag or a preset writes eight digits; an untouched
    // dialog answers the colour it was opened with.
    void pickerField() {
        // The steps below share one picker, and each starts from the state the one before left
        // behind; changing their order changes the expected values.
        ColorPickerModel picker;
        picker.setInitialColor(QColor::fromRgba(0x80123456));
        QCOMPARE(picker.hexText(), QStringLiteral("80123456"));
        QCOMPARE(picker.color(), QColor::fromRgba(0x80123456));
        // The filtered text is returned as well as stored: the space goes, while the # and the
        // lower case stay as typed.
        QCOMPARE(picker.typeHex(QStringLiteral("#00 56c6")), QStringLiteral("#0056c6"));
        QCOMPARE(picker.hexText(), QStringLiteral("#0056c6"));
        QCOMPARE(picker.color(), QColor::fromRgba(0xFF0056C6));
        // The index is found from the colour, not from a click: typing the colour of preset 1
        // marks that preset.
        QCOMPARE(picker.presetIndex(), 1);
        picker.typeHex(QStringLiteral("0X12"));
        QCOMPARE(picker.color(), QColor::fromRgba(0xFF0056C6)); // not a number: nothing changes
        // x = 300 is past the width of 200 and clamps to saturation 1; y = 0 is the top edge,
        // value 1. The drag also replaces the unreadable text 0X12 by eight digits.
        picker.dragSquare(300, 0, 200, 144);
        QCOMPARE(picker.hexText().size(), 8);
        QCOMPARE(picker.saturation(), 1.0);
        QCOMPARE(picker.value(), 1.0);
        picker.pickPreset(16);
        QCOMPARE(picker.hexText(), QStringLiteral("FFFFFFFF"));
        // White has no hue, so picking it resets the hue to 0. A hue drag over a grey, in
        // contrast, keeps the hue it was given.
        QCOMPARE(picker.hue(), 0.0);
        QCOMPARE(picker.presetIndex(), 16);
        // Left of the strip clamps to alpha 0, fully transparent.
        picker.dragAlpha(-5, 200);
        QCOMPARE(picker.color().alpha(), 0);
    }

    void uploadAddresses_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("stored");
        // A full address may point to another host, so the base must not be put in front of it.
        QTest::newRow("absolute stays") << "https://themes.pylo.example"
                                        << "https://cdn.pylo.example/a.png"
                                        << "https://cdn.pylo.example/a.png";
        QTest::newRow("a path with its slash") << "https://themes.pylo.example"
                                               << "/uploads/a.png"
                                               << "https://themes.pylo.example/uploads/a.png";
        // The slash may come from the base, from the path, from both or from neither; the result
        // has exactly one at the join.
        QTest::newRow("a path without one") << "https://themes.pylo.example/"
                                            << "uploads/a.png"
                                            << "https://themes.pylo.example/uploads/a.png";
        // Dropping the port would send the picture's address to the default HTTPS port, where this
        // service does not listen.
        QTest::newRow("the service's port kept") << "https://127.0.0.1:8443"
                                                 << "uploads/b.png"
                                                 << "https://127.0.0.1:8443/uploads/b.png";
    }
    void uploadAddresses() {
        QFETCH(QString, base);
        QFETCH(QString, answer);
        QFETCH(QString, stored);
        QCOMPARE(joinUploadUrl(QUrl(base), answer), stored);
    }
};

QTEST_GUILESS_MAIN(TstThemeColors)
#include "tst_theme_colors.moc"
