// The custom theme manifest and its colour texts: the exchange JSON in its fixed key order, how
// colour texts read and write, and which objects are refused.
#include <QtTest>

#include "theme/custom_theme_manifest.h"

using namespace pylo::core;

namespace {

// The expected keys in the order they must be written. The "unknown" key of sample() is left out
// on purpose, so comparing with this list also proves that unknown keys are not carried into the
// output.
const std::vector<std::string> kKeys = {"_name",
                                        "_description",
                                        "_is_dark",
                                        "_background_color_mask",
                                        "_background_color",
                                        "_background_image",
                                        "_accent_color",
                                        "_default",
                                        "_caption",
                                        "_link",
                                        "_box1_background",
                                        "_box2_background",
                                        "_color_lecture",
                                        "_color_lab",
                                        "_color_practice",
                                        "_color_exam",
                                        "_color_test",
                                        "_color_consult",
                                        "_color_kusr",
                                        "_color_other"};

// A complete valid manifest that the tests copy and then damage in one place. Its accent colour
// has six lower-case digits while the other colours have eight upper-case ones, so the normalising
// done on writing can be seen.
Json sample() {
    return Json{{"_name", "Ночь"},
                {"_description", "тёмная"},
                {"_is_dark", true},
                {"_background_color_mask", false},
                {"_background_color", "#FF101010"},
                {"_background_image", "https://example.org/bg.png"},
                {"_accent_color", "#1e88e5"},
                {"_default", "#FFFFFFFF"},
                {"_caption", "#B3FFFFFF"},
                {"_link", "#FF82B1FF"},
                {"_box1_background", "#FF1A1A1A"},
                {"_box2_background", "#FF242424"},
                {"_color_lecture", "#FF4CAF50"},
                {"_color_lab", "#FF2196F3"},
                {"_color_practice", "#FFFF9800"},
                {"_color_exam", "#FFF44336"},
                {"_color_test", "#FF9C27B0"},
                {"_color_consult", "#FF00BCD4"},
                {"_color_kusr", "#FF795548"},
                {"_color_other", "#FF9E9E9E"},
                {"unknown", {1, 2}}};
}

// Returns the keys in iteration order without sorting them, so a comparison with kKeys checks the
// order as well as the set.
std::vector<std::string> keysOf(const Json &object) {
    std::vector<std::string> out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.push_back(it.key());
    return out;
}

} // namespace

// The tests climb from single colour texts to whole objects and then to raw stored text, so a
// failure in the lower ones usually explains failures further up.
class TstCustomThemeManifest : public QObject {
    Q_OBJECT

private slots:
    // Together the rows fix the reading rule: every # is removed, exactly six digits get an alpha
    // of FF, and a text of another length is taken as a plain number of which the low 32 bits are
    // kept.
    void colorTextsRead_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("argb");
        QTest::newRow("six digits are opaque") << QStringLiteral("#1E88E5") << 0xFF1E88E5u;
        QTest::newRow("eight digits without #") << QStringLiteral("801E88E5") << 0x801E88E5u;
        QTest::newRow("lower case") << QStringLiteral("#ff1e88e5") << 0xFF1E88E5u;
        // Removing the three # signs leaves 1E88E5, which is six digits and therefore opaque.
        QTest::newRow("every # is dropped") << QStringLiteral("##1E#88E5") << 0xFF1E88E5u;
        // The web short form would read as opaque white. Here the value is 0x00000FFF, whose alpha
        // is zero.
        QTest::newRow("three digits are a number, not a short form") << QStringLiteral("#FFF") << 0x00000FFFu;
        QTest::newRow("bits above 32 are ignored") << QStringLiteral("#FFFFFFFF801E88E5") << 0x801E88E5u;
        // A long text is judged by its value and not by its length, so leading zeros do not count
        // as overflow.
        QTest::newRow("leading zeros beyond 16 digits") << QStringLiteral("0000000000000000000000FF") << 0x000000FFu;
    }
    void colorTextsRead() {
        QFETCH(QString, text);
        QFETCH(quint32, argb);
        QCOMPARE(ColorConverter::fromJson(text).value, argb);
    }

    // Each row must throw; no row may fall back to a default colour.
    void badColorTextsAreRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("not hexadecimal") << QStringLiteral("#GG00AA");
        QTest::newRow("empty") << QString();
        // Once the # signs are dropped nothing is left, so this ends like the empty text.
        QTest::newRow("only #") << QStringLiteral("##");
        // A sign and a 0x prefix are both accepted by strtoull in base 16, so the digits have to
        // be checked apart from such a conversion.
        QTest::newRow("a sign") << QStringLiteral("-FF");
        // Skipping the blank would leave the valid FF1E88E5, so this row shows that only # is
        // dropped.
        QTest::newRow("a blank") << QStringLiteral("#FF 1E88E5");
        QTest::newRow("0x prefix") << QStringLiteral("0x1E88E5");
        // A one followed by sixteen F digits needs 65 bits. Bits 32 to 63 are discarded silently,
        // but a value that does not fit in 64 bits is an error.
        QTest::newRow("beyond 64 bits") << QStringLiteral("1FFFFFFFFFFFFFFFF");
        // The first digit is a full-width one. A Unicode-aware test such as QChar::isDigit() would
        // let it through.
        QTest::newRow("non-ASCII digit") << QStringLiteral("#１E88E5");
    }
    void badColorTextsAreRefused() {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(ColorFormatError, ColorConverter::fromJson(text));
    }

    // Writing has a single form: #, then alpha, red, green and blue as two upper-case digits each.
    // Zero is padded to all eight digits.
    void colorTextsWrite_data() {
        QTest::addColumn<quint32>("argb");
        QTest::addColumn<QString>("text");
        QTest::newRow("opaque blue") << Argb::fromChannels(0xFF, 0x00, 0x7D, 0xFF).value << QStringLiteral("#FF007DFF");
        QTest::newRow("transparent black") << 0u << QStringLiteral("#00000000");
        QTest::newRow("upper case") << 0xabcdef12u << QStringLiteral("#ABCDEF12");
    }
    void colorTextsWrite() {
        QFETCH(quint32, argb);
        QFETCH(QString, text);
        QCOMPARE(ColorConverter::toJson(Argb{argb}), text);
    }

    void writesEveryKeyInOrderAndReadsBack() {
        const CustomThemeManifest m = CustomThemeManifest::fromJson(sample());
        QCOMPARE(m.name, QStringLiteral("Ночь"));
        QCOMPARE(m.description, QStringLiteral("тёмная"));
        QVERIFY(m.isDark);
        QVERIFY(!m.backgroundColorMask);
        // The sample gives #1e88e5, so the alpha of FF was added while reading.
        QCOMPARE(m.accentColor.value, 0xFF1E88E5u);
        QCOMPARE(m.colorOther.value, 0xFF9E9E9Eu);

        const Json out = m.toJson();
        QCOMPARE(keysOf(out), kKeys);
        QCOMPARE(out["_accent_color"], Json("#FF1E88E5")); // normalised when written
        // A written colour is # plus eight digits, nine characters. The flags are skipped by
        // is_string(), and the name, description and image address are free text of any length.
        for (const auto &key : kKeys) {
            if (out[key].is_string() && key != "_name" && key != "_description" && key != "_background_image")
                QCOMPARE(out[key].get<std::string>().size(), size_t(9));
        }
        // Reading what was written gives the same fields, so writing it again gives the same text.
        QCOMPARE(CustomThemeManifest::fromJson(out).toJson().dump(), out.dump());
        QVERIFY(
            QString::fromStdString(out.dump())
                .startsWith(QString::fromUtf8("{\"_name\":\"Ночь\",\"_description\":\"тёмная\",\"_is_dark\":true,\"_back")));
    }

    void absentTextsAreWrittenAsNull_data() {
        QTest::addColumn<bool>("asNull"); // given as null, or left out
        QTest::newRow("null") << true;
        QTest::newRow("missing") << false;
    }
    // Null and a missing key are two inputs with one meaning. Both become nullopt, and on writing
    // both become an explicit null, so the output has all its keys whatever the input left out.
    void absentTextsAreWrittenAsNull() {
        QFETCH(bool, asNull);
        Json in = sample();
        if (asNull) {
            in["_description"] = nullptr;
            in["_background_image"] = nullptr;
        } else {
            in.erase("_description");
            in.erase("_background_image");
        }
        const CustomThemeManifest m = CustomThemeManifest::fromJson(in);
        QCOMPARE(m.description, std::nullopt);
        QCOMPARE(m.backgroundImage, std::nullopt);
        const Json out = m.toJson();
        QCOMPARE(keysOf(out), kKeys);
        QVERIFY(out["_description"].is_null());
        QVERIFY(out["_background_image"].is_null());
        QCOMPARE(CustomThemeManifest::fromJson(out).description, std::nullopt);
    }

    // Each row changes one key of a valid manifest, so the refusal can only come from that key.
    // Unlike the description and the image, the flags, the name and the colours must be present.
    void invalidObjectsAreRefused_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("valueJson"); // empty: the key is removed
        QTest::addColumn<bool>("colorText");    // refused for its colour text, not its type
        QTest::newRow("flag as a string") << QStringLiteral("_is_dark") << QStringLiteral("\"true\"") << false;
        QTest::newRow("flag missing") << QStringLiteral("_background_color_mask") << QString() << false;
        QTest::newRow("flag null") << QStringLiteral("_is_dark") << QStringLiteral("null") << false;
        QTest::newRow("name missing") << QStringLiteral("_name") << QString() << false;
        QTest::newRow("name a number") << QStringLiteral("_name") << QStringLiteral("5") << false;
        QTest::newRow("description a number") << QStringLiteral("_description") << QStringLiteral("1") << false;
        QTest::newRow("colour missing") << QStringLiteral("_color_kusr") << QString() << false;
        // The number 4278190080 is 0xFF000000, a usable colour value, yet it is refused because a
        // colour has to be given as text.
        QTest::newRow("colour a number") << QStringLiteral("_link") << QStringLiteral("4278190080") << false;
        QTest::newRow("colour not hexadecimal") << QStringLiteral("_caption") << QStringLiteral("\"#GG00AA\"") << true;
        // The column holds two quote characters and is not itself empty, so the key is set to an
        // empty text instead of being removed.
        QTest::newRow("colour empty") << QStringLiteral("_background_color") << QStringLiteral("\"\"") << true;
    }
    void invalidObjectsAreRefused() {
        QFETCH(QString, key);
        QFETCH(QString, valueJson);
        QFETCH(bool, colorText);
        Json in = sample();
        if (valueJson.isEmpty())
            in.erase(key.toStdString());
        else
            in[key.toStdString()] = Json::parse(valueJson.toStdString());
        // The two exceptions keep the causes apart: a missing key or a wrong type is a
        // JsonTypeError, while a text that does not spell a colour is a ColorFormatError.
        if (colorText)
            QVERIFY_THROWS_EXCEPTION(ColorFormatError, CustomThemeManifest::fromJson(in));
        else
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, CustomThemeManifest::fromJson(in));
        // This check does not depend on the row: a top-level value that is not an object is
        // refused as a type error too.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, CustomThemeManifest::fromJson(Json::array()));
    }

    void storedTextsAreReadUnderTheNestingGuard_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("reads");
        const std::string good = sample().dump();
        QTest::newRow("a manifest") << QByteArray::fromStdString(good) << true;
        Json extra = sample();
        // The nesting is four levels deep: the manifest, the _editor object, the history array and
        // the array inside it. The guard must let such unknown content pass.
        extra["_editor"] = Json{{"history", Json::array({Json::array({1})})}};
        QTest::newRow("an unknown key that nests a little") << QByteArray::fromStdString(extra.dump()) << true;
        QTest::newRow("not JSON") << QByteArray("{\"_name\":") << false;
        QTest::newRow("an array") << QByteArray("[]") << false;
        // The brackets balance, so the text is well-formed JSON and cannot be refused for its
        // syntax. A reader that called itself once per level would go 200000 calls deep.
        const int depth = 200000;
        QTest::newRow("a hostile nesting")
            << QByteArray("{\"_name\":") + QByteArray(depth, '[') + QByteArray(depth, ']') + QByteArray("}") << false;
    }
    void storedTextsAreReadUnderTheNestingGuard() {
        QFETCH(QByteArray, text);
        QFETCH(bool, reads);
        // The view borrows the bytes of text and copies nothing, so text has to stay alive and
        // unchanged while it is being read.
        const std::string_view view(text.constData(), size_t(text.size()));
        // Broken syntax, a wrong top-level type and excessive depth all come out as JsonTypeError,
        // so a caller of fromText() handles them in one place.
        if (reads)
            QCOMPARE(CustomThemeManifest::fromText(view).name, QStringLiteral("Ночь"));
        else
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, CustomThemeManifest::fromText(view));
    }
};

QTEST_GUILESS_MAIN(TstCustomThemeManifest)
#include "tst_custom_theme_manifest.moc"
