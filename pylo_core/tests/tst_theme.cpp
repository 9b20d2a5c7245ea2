// The built-in looks and what a theme is built from: preset colour schemes, AMOLED surfaces,
// the application's theme extension and its interpolation, themes of custom manifests and the
// shared drop shadows.
#include <QtTest>

#include "theme/app_theme.h"
#include "theme/shadow_tokens.h"

using namespace pylo::core;

// Checks the colours, radii and shadows that the theme builders return against literal values, or
// against the input they were built from. A test with a _data partner runs once for each row of
// the partner's table: the partner declares typed columns and QFETCH or QTEST reads them back by
// name, so column, row value and fetch must agree in type. The metatype declarations let the
// program's own types travel through those tables. The remaining tests build two or more results
// and compare them with one another. The suite class has no fields, so no test depends on another
// having run.
Q_DECLARE_METATYPE(pylo::core::ThemePreset)
Q_DECLARE_METATYPE(pylo::core::Brightness)
Q_DECLARE_METATYPE(pylo::core::ShadowList)
Q_DECLARE_METATYPE(pylo::core::BoxShadow)

namespace {

using RoleOf = Argb (*)(const ColorScheme &);

// Builds the custom theme that the manifest and interpolation tests start from. Its colours all
// differ from one another, so a builder that reads the wrong field gives a value the comparisons
// can tell apart. Keep them distinct when changing one. Only the brightness flag and the picture
// vary between callers.
CustomThemeManifest manifest(bool dark, std::optional<QString> image) {
    CustomThemeManifest m;
    m.name = QStringLiteral("Ночь");
    m.isDark = dark;
    // Presets leave this flag false, so true shows that the value really came from the manifest.
    m.backgroundColorMask = true;
    m.backgroundColor = Argb{0xFF101010};
    m.backgroundImage = std::move(image);
    m.accentColor = Argb{0xFF1E88E5};
    m.defaultColor = Argb{0xFFFAFAFA};
    m.captionColor = Argb{0xB3FFFFFF};
    m.linkColor = Argb{0xFF82B1FF};
    m.box1Background = Argb{0xFF1A1A1A};
    m.box2Background = Argb{0xFF242424};
    m.colorLecture = Argb{0xFF4CAF50};
    m.colorLab = Argb{0xFF2196F3};
    m.colorPractice = Argb{0xFFFF9800};
    m.colorExam = Argb{0xFFF44336};
    m.colorTest = Argb{0xFF9C27B0};
    m.colorConsult = Argb{0xFF00BCD4};
    m.colorKusr = Argb{0xFF795548};
    m.colorOther = Argb{0xFF9E9E9E};
    return m;
}

} // namespace

// The role under test travels in the data table as the accessor itself.
Q_DECLARE_METATYPE(RoleOf)

class TstTheme : public QObject {
    Q_OBJECT

private slots:
    // The indices fix the numeric order of the enum as well as the names: classicBlue must stay 0
    // and deepSpace 5. Reordering the presets breaks these rows even if every name still resolves.
    void presetNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index"); // -1: no preset
        QTest::newRow("first") << QStringLiteral("classicBlue") << 0;
        QTest::newRow("last") << QStringLiteral("deepSpace") << 5;
        QTest::newRow("middle") << QStringLiteral("sakuraDream") << 3;
        // The lookup is case-sensitive: a capital first letter alone must make it fail.
        QTest::newRow("other case") << QStringLiteral("ClassicBlue") << -1;
        // The prefixed form is what themePresetText produces. It is output only and must not be
        // accepted back as a name.
        QTest::newRow("text form is no name") << QStringLiteral("ThemePreset.deepSpace") << -1;
        QTest::newRow("empty") << QString() << -1;
    }
    void presetNames() {
        QFETCH(QString, name);
        QFETCH(int, index);
        const auto preset = themePresetFromName(name);
        // Rows for unknown names end here, because the checks below dereference the optional.
        if (index < 0) {
            QVERIFY(!preset);
            return;
        }
        // QVERIFY returns from the test on failure, so the dereferences that follow never reach an
        // empty optional.
        QVERIFY(preset);
        QCOMPARE(int(*preset), index);
        // Closes the round trip: name to preset and back must give the same text.
        QCOMPARE(themePresetName(*preset), name);
        QCOMPARE(themePresetText(*preset), QStringLiteral("ThemePreset.") + name);
    }

    // Each row picks a single role of a scheme through an accessor function, so one test body can
    // check any role without a column for every field.
    void schemeRoles_data() {
        QTest::addColumn<ThemePreset>("preset");
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<bool>("amoled");
        QTest::addColumn<RoleOf>("role");
        QTest::addColumn<quint32>("expected");
        // The RoleOf parameter is what turns a captureless lambda into a plain function pointer.
        // Streamed directly into the row, the lambda would keep its own closure type and not match
        // the column. An accessor must return Argb by value and capture nothing, or the conversion
        // does not compile.
        auto row = [](const char *name, ThemePreset p, Brightness b, bool amoled, RoleOf role, quint32 v) {
            QTest::newRow(name) << p << b << amoled << role << v;
        };
        using P = ThemePreset;
        const auto light = Brightness::light;
        const auto dark = Brightness::dark;
        row(
            "classicBlue light primary", P::classicBlue, light, false, [](const ColorScheme &s) { return s.primary; },
            0xFF007DFF);
        row(
            "classicBlue dark primary", P::classicBlue, dark, false, [](const ColorScheme &s) { return s.primary; },
            0xFF007DFF);
        // The AMOLED rows cover the three surfaces that the flag replaces and then primary, which
        // keeps the preset's own colour.
        row(
            "deepSpace dark amoled surface", P::deepSpace, dark, true, [](const ColorScheme &s) { return s.surface; },
            0xFF000000);
        row(
            "deepSpace dark amoled low", P::deepSpace, dark, true,
            [](const ColorScheme &s) { return s.surfaceContainerLow; }, 0xFF0C0C0C);
        row(
            "deepSpace dark amoled highest", P::deepSpace, dark, true,
            [](const ColorScheme &s) { return s.surfaceContainerHighest; }, 0xFF161616);
        row(
            "deepSpace dark amoled primary", P::deepSpace, dark, true, [](const ColorScheme &s) { return s.primary; },
            0xFFB39DDB);
        // With the flag off the same preset keeps its own near-black surface, 0xFF07060B, instead
        // of pure black.
        row(
            "deepSpace dark surface", P::deepSpace, dark, false, [](const ColorScheme &s) { return s.surface; }, 0xFF07060B);
        row(
            "sunsetAmber light onSurfaceVariant", P::sunsetAmber, light, false,
            [](const ColorScheme &s) { return s.onSurfaceVariant; }, 0xFF52443C);
        row(
            "midnightCyberpunk dark tertiary", P::midnightCyberpunk, dark, false,
            [](const ColorScheme &s) { return s.tertiary; }, 0xFFCCFF00);
        // The AMOLED flag is on although the scheme is light, and the role must still have its
        // ordinary value.
        row(
            "emeraldForest light outlineVariant", P::emeraldForest, light, true,
            [](const ColorScheme &s) { return s.outlineVariant; }, 0xFFC0C9C1);
        row(
            "sakuraDream light error", P::sakuraDream, light, false, [](const ColorScheme &s) { return s.error; },
            0xFFBA1A1A);
        row(
            "sakuraDream dark errorContainer", P::sakuraDream, dark, false,
            [](const ColorScheme &s) { return s.errorContainer; }, 0xFF93000A);
        row(
            "light disabled is black at 38 %", P::classicBlue, light, false, [](const ColorScheme &s) { return s.disabled; },
            0x61000000);
        // The two disabled colours do not share an alpha: 0.38 * 255 = 96.9 rounds to 97, the 0x61
        // of the light row, while the dark one is 0x62, or 98. Deriving both from one rounded
        // fraction would break one of the rows.
        row(
            "dark disabled is white at 38 %", P::classicBlue, dark, false, [](const ColorScheme &s) { return s.disabled; },
            0x62FFFFFF);
        row(
            "derived container lies between", P::classicBlue, light, false,
            [](const ColorScheme &s) { return s.surfaceContainer; }, 0xFFEBEDF5);
    }
    void schemeRoles() {
        QFETCH(ThemePreset, preset);
        QFETCH(Brightness, brightness);
        QFETCH(bool, amoled);
        QFETCH(RoleOf, role);
        QFETCH(quint32, expected);
        const ColorScheme scheme = getColorSchemeForPreset(preset, brightness, amoled);
        QCOMPARE(scheme.brightness, brightness);
        QCOMPARE(Argb(role(scheme)).value, expected);
    }

    // Runs over all of kThemePresets, so a preset added to that list is covered without a new row.
    void amoledChangesOnlyTheDarkSurfaces() {
        for (ThemePreset preset : kThemePresets) {
            // In a light scheme the flag must change nothing at all, hence the comparison of whole
            // schemes.
            QCOMPARE(getColorSchemeForPreset(preset, Brightness::light, true),
                     getColorSchemeForPreset(preset, Brightness::light, false));
            ColorScheme amoled = getColorSchemeForPreset(preset, Brightness::dark, true);
            ColorScheme plain = getColorSchemeForPreset(preset, Brightness::dark, false);
            // Without this, a preset whose plain dark surfaces already had the AMOLED values would
            // pass the comparison below even if the flag did nothing.
            QVERIFY(amoled != plain);
            // The expected scheme is made by hand from the plain one: three surfaces are
            // overwritten and completeColorScheme runs again, so that roles derived from them
            // follow the new values. Comparing whole schemes then proves that no other role moved.
            plain.surface = Argb{0xFF000000};
            plain.surfaceContainerLow = Argb{0xFF0C0C0C};
            plain.surfaceContainerHighest = Argb{0xFF161616};
            QCOMPARE(amoled, completeColorScheme(plain));
            // Every role is opaque, derived ones but the disabled colour included.
            QCOMPARE(amoled.surfaceContainerHigh.alpha(), quint8(0xFF));
        }
    }

    void presetThemes() {
        const ThemeData amoled = AppTheme::buildThemeData(Brightness::dark, ThemePreset::classicBlue, true);
        const ThemeData plain = AppTheme::buildThemeData(Brightness::dark, ThemePreset::classicBlue);
        QCOMPARE(amoled.colorScheme.surface.value, 0xFF000000u);
        // AMOLED stops at the colour scheme. The extension, with its background gradient and
        // lesson colours, is the same with and without it.
        QCOMPARE(amoled.extension, plain.extension);
        QCOMPARE(amoled.fontFamily, QStringLiteral("Inter"));
        QCOMPARE(amoled.card.radius, 32.0);
        // This is the AMOLED surfaceContainerLow, so the card stays slightly lighter than the
        // black page behind it.
        QCOMPARE(amoled.card.color.value, 0xFF0C0C0Cu);
        QCOMPARE(amoled.card.borderColor, withOpacity(amoled.colorScheme.outlineVariant, 0.4));
        // Only the alpha matters here: a fully transparent bar lets the page background show
        // through.
        QCOMPARE(amoled.appBar.background.alpha(), quint8(0));
        QCOMPARE(amoled.appBar.iconColor, amoled.colorScheme.onSurface);
        QCOMPARE(amoled.elevatedButton.background, amoled.colorScheme.primary);
        QCOMPARE(amoled.elevatedButton.foreground.value, 0xFF001F52u);
        QCOMPARE(amoled.pageBackground.value, 0xFF000000u);
    }

    // In these rows the text colour follows the brightness alone: both light presets expect
    // 0xFF0F0043 and both dark ones 0xFFE3E2E6. Lesson colours and gradients differ from preset to
    // preset.
    void presetExtensions_data() {
        QTest::addColumn<ThemePreset>("preset");
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<quint32>("lecture");
        QTest::addColumn<quint32>("exam");
        QTest::addColumn<quint32>("other");
        QTest::addColumn<quint32>("gradientFrom");
        QTest::addColumn<quint32>("gradientTo");
        QTest::addColumn<quint32>("text");
        QTest::newRow("classicBlue light") << ThemePreset::classicBlue << Brightness::light << 0xFF1976D2u << 0xFFD32F2Fu
                                           << 0xFF757575u << 0xFFF0F3FAu << 0xFFE2E7F3u << 0xFF0F0043u;
        QTest::newRow("deepSpace dark") << ThemePreset::deepSpace << Brightness::dark << 0xFF7E57C2u << 0xFFE91E63u
                                        << 0xFF546E7Au << 0xFF0F0E16u << 0xFF1A1728u << 0xFFE3E2E6u;
        QTest::newRow("midnightCyberpunk light") << ThemePreset::midnightCyberpunk << Brightness::light << 0xFF00E5FFu
                                                 << 0xFFFF5252u << 0xFF90A4AEu << 0xFFF5F3FCu << 0xFFEAE5F7u << 0xFF0F0043u;
        QTest::newRow("sunsetAmber dark") << ThemePreset::sunsetAmber << Brightness::dark << 0xFFEF6C00u << 0xFFE53935u
                                          << 0xFF795548u << 0xFF181310u << 0xFF231B17u << 0xFFE3E2E6u;
    }
    void presetExtensions() {
        QFETCH(ThemePreset, preset);
        QFETCH(Brightness, brightness);
        const AppThemeExtension e = AppTheme::buildExtensionForPreset(preset, brightness);
        // QTEST looks the expected value up by column name at run time, so a renamed column must
        // be renamed here too.
        QTEST(e.lectureColor.value, "lecture");
        QTEST(e.examColor.value, "exam");
        QTEST(e.otherColor.value, "other");
        QTEST(e.backgroundGradient.from.value, "gradientFrom");
        QTEST(e.backgroundGradient.to.value, "gradientTo");
        QTEST(e.textColor.value, "text");
        // top-left to bottom-right
        QCOMPARE(e.backgroundGradient, LinearGradient2::diagonal(e.backgroundGradient.from, e.backgroundGradient.to));
        QCOMPARE(e.cardRadius, 32.0);
        // Accent and status colours are the same for every row. The accent does not follow the
        // preset's primary: deepSpace keeps 0xFF007DFF here although its dark AMOLED primary is
        // 0xFFB39DDB.
        QCOMPARE(e.accentColor.value, 0xFF007DFFu);
        QCOMPARE(e.warningColor.value, 0xFFFF9500u);
        QCOMPARE(e.errorColor.value, 0xFFFF3B30u);
        QCOMPARE(e.successColor.value, 0xFF34C759u);
        QVERIFY(!e.backgroundImage);
        QVERIFY(!e.backgroundColorMask);
    }

    void manifestThemes_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<std::optional<QString>>("image");
        QTest::addColumn<quint32>("pageBackground");
        // With a picture the page background is fully transparent, so it cannot cover the picture.
        // The u suffix is needed: a plain 0 is an int and would not match the quint32 column.
        QTest::newRow("dark with picture") << true << std::optional<QString>(QStringLiteral("https://x/bg.png")) << 0u;
        // An optional that holds an empty string counts as no picture for the page background,
        // which falls back to the manifest's colour just as in the row without a value.
        QTest::newRow("dark, empty picture") << true << std::optional<QString>(QString()) << 0xFF101010u;
        QTest::newRow("light, no picture") << false << std::optional<QString>() << 0xFF101010u;
    }
    void manifestThemes() {
        QFETCH(bool, dark);
        QFETCH(std::optional<QString>, image);
        const CustomThemeManifest m = manifest(dark, image);
        const ThemeData t = AppTheme::buildFromManifest(m);
        QCOMPARE(t.isDark(), dark);
        QCOMPARE(t.colorScheme.isDark(), dark);
        QTEST(t.pageBackground.value, "pageBackground");
        const ColorScheme &s = t.colorScheme;
        QCOMPARE(s.primary, m.accentColor);
        QCOMPARE(s.secondary, m.accentColor);
        // The manifest fixture sets no colours for content on the accent and none for errors, so
        // these are expected as fixed values.
        QCOMPARE(s.onPrimary.value, 0xFFFFFFFFu);
        QCOMPARE(s.onSecondary.value, 0xFFFFFFFFu);
        QCOMPARE(s.error.value, 0xFFF44336u);
        QCOMPARE(s.onError.value, 0xFFFFFFFFu);
        QCOMPARE(s.surface, m.backgroundColor);
        QCOMPARE(s.onSurface, m.defaultColor);
        QCOMPARE(s.surfaceContainerLow, m.box1Background);
        QCOMPARE(s.surfaceContainerHighest, m.box2Background);
        QCOMPARE(s.onSurfaceVariant, m.captionColor);
        // open roles come from the default preset's scheme of that brightness
        const ColorScheme base = getColorSchemeForPreset(ThemePreset::classicBlue, t.brightness);
        QCOMPARE(s.outlineVariant, base.outlineVariant);
        QCOMPARE(s.surfaceTint, m.accentColor);

        const AppThemeExtension &e = t.extension;
        QCOMPARE(e.lectureColor, m.colorLecture);
        QCOMPARE(e.practiceColor, m.colorPractice);
        QCOMPARE(e.labColor, m.colorLab);
        QCOMPARE(e.kusrColor, m.colorKusr);
        // Both ends have the same colour, so the gradient paints a flat area. Its direction still
        // counts, both for equality and when it is interpolated towards a preset's diagonal one.
        QCOMPARE(e.backgroundGradient, LinearGradient2::horizontal(m.box1Background, m.box1Background));
        QCOMPARE(e.cardRadius, 16.0);
        QCOMPARE(e.textColor, m.defaultColor);
        QCOMPARE(e.accentColor, m.accentColor);
        // The optional is passed on as it came, so an empty string stays an empty string and does
        // not become a missing value.
        QCOMPARE(e.backgroundImage, m.backgroundImage);
        QCOMPARE(e.backgroundColorMask, true);
        QCOMPARE(t.card.color, m.box1Background);
        QCOMPARE(t.card.radius, 16.0);
        // The new opacity replaces the caption's own alpha and is not multiplied with it: 0.2 *
        // 255 = 51 = 0x33, whereas scaling the fixture's 0xB3 would give about 0x24.
        QCOMPARE(t.card.borderColor.value, 0x33FFFFFFu); // caption at 20 %
        QCOMPARE(t.appBar.iconColor, m.defaultColor);
        QCOMPARE(t.elevatedButton.background, m.accentColor);
        QCOMPARE(t.elevatedButton.foreground.value, 0xFFFFFFFFu);
    }

    // The two ends differ in radius, gradient direction, lecture colour, picture and mask, so each
    // of these shows which side a result was taken from.
    void extensionInterpolation() {
        const AppThemeExtension start = AppTheme::buildExtensionForPreset(ThemePreset::classicBlue, Brightness::light);
        const AppThemeExtension target =
            AppTheme::buildFromManifest(manifest(true, QStringLiteral("https://x/bg.png"))).extension;

        // Picture and mask are not blended: they come from the target even at 0, while colours,
        // gradient and radius are still those of the start.
        const AppThemeExtension atStart = start.lerp(target, 0);
        QCOMPARE(atStart.backgroundImage, target.backgroundImage);
        QCOMPARE(atStart.backgroundColorMask, true);
        QCOMPARE(atStart.lectureColor, start.lectureColor);
        QCOMPARE(atStart.backgroundGradient, start.backgroundGradient);
        QCOMPARE(atStart.cardRadius, 32.0);

        const AppThemeExtension half = start.lerp(target, 0.5);
        QCOMPARE(half.cardRadius, 24.0);
        // 0x19 -> 0x4C is 25.5 above: rounds to the nearest
        QCOMPARE(half.lectureColor.value, lerpArgb(Argb{0xFF1976D2}, Argb{0xFF4CAF50}, 0.5).value);
        // The literal guards against an error in lerpArgb itself, which the line above would
        // share. Green goes from 118 to 175, middle 146.5, rounded to 147 = 0x93; blue goes from
        // 210 to 80, middle 145 = 0x91.
        QCOMPARE(half.lectureColor.value, 0xFF339391u);
        // The preset's diagonal runs from -1 to 1 vertically and the manifest's horizontal
        // gradient stays at 0, so halfway the ends lie at -0.5 and 0.5.
        QCOMPARE(half.backgroundGradient.beginY, -0.5);
        QCOMPARE(half.backgroundGradient.endY, 0.5);

        QCOMPARE(start.lerp(target, 1).lectureColor, target.lectureColor);

        // An extension of a foreign type cannot be blended with, so lerp returns the start
        // unchanged, whatever the fraction.
        class OtherExtension : public ThemeExtension {};
        QCOMPARE(start.lerp(OtherExtension{}, 0.7), start);
    }

    void shadowTokens_data() {
        QTest::addColumn<ShadowList>("shadows");
        QTest::addColumn<BoxShadow>("expected");
        QTest::newRow("basic") << ShadowTokens::basic() << BoxShadow{Argb{0x0D000000}, 0, 4, 10, 0};
        QTest::newRow("subtle") << ShadowTokens::subtle() << BoxShadow{Argb{0x05000000}, 0, 2, 4, 0};
        QTest::newRow("elevated") << ShadowTokens::elevated() << BoxShadow{Argb{0x26000000}, 0, 0, 10, 0};
        QTest::newRow("glass") << ShadowTokens::glass() << BoxShadow{Argb{0x33000000}, 0, 8, 20, 0};
        QTest::newRow("floating") << ShadowTokens::floating() << BoxShadow{Argb{0x26000000}, 0, 10, 20, 0};
        QTest::newRow("card dark") << ShadowTokens::card(true) << BoxShadow{Argb{0x33000000}, 0, 4, 10, 0};
        QTest::newRow("card light") << ShadowTokens::card(false) << BoxShadow{Argb{0x0A000000}, 0, 4, 10, 0};
        // The three arguments left out become 0, 4 and 0 in the shadow. The opacity turns into the
        // alpha: 0.25 * 255 = 63.75, rounded to 64 = 0x40.
        QTest::newRow("glow defaults") << ShadowTokens::primaryGlow(Argb{0xFF007DFF}, 12, 0.25)
                                       << BoxShadow{Argb{0x40007DFF}, 0, 4, 12, 0};
        // Shows where each argument lands: 30 is the fourth value of the shadow, 2 and 6 are the
        // second and third, and 3 is the last. The given opacity of 1.0 overrides the colour's own
        // alpha, so 0x80 becomes 0xFF.
        QTest::newRow("glow given") << ShadowTokens::primaryGlow(Argb{0x80007DFF}, 30, 1.0, 2, 6, 3)
                                    << BoxShadow{Argb{0xFF007DFF}, 2, 6, 30, 3};
    }
    void shadowTokens() {
        QFETCH(ShadowList, shadows);
        QFETCH(BoxShadow, expected);
        // Must come before front(), which is undefined on an empty list; a failed QCOMPARE leaves
        // the test here.
        QCOMPARE(shadows.size(), std::size_t(1));
        QCOMPARE(shadows.front(), expected);
    }
};

// The suite handles plain values and opens no window, so the guiless main with its
// QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TstTheme)
#include "tst_theme.moc"
