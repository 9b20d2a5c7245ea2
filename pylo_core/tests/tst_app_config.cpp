/*
 * Exercises how AppConfig settles its settings from PYLO_ environment variables, the [servers]
 * section of config.ini and built-in defaults, and how many warnings rejected input causes. The
 * data functions build rows of input, expected value and warning count, and the matching test
 * turns a row into an environment and files, loads a configuration and compares. A fresh temporary
 * directory and log capture are set up before each row, so files and warning counts do not carry
 * over. Loading normally gets an explicit environment and path; one test instead goes through the
 * real process environment and the standard config location.
 */
#include <QtTest>

#include <memory>

#include "log_capture.h"
#include "platform/app_config.h"

using pylo::core::AppConfig;

namespace {

// Two self-signed test authorities (public certificates only).
const QByteArray kCaOne = R"(-----BEGIN CERTIFICATE-----
MIIBjjCCATOgAwIBAgIUWQqttO320abK7DWF1xkH2MTwZYowCgYIKoZIzj0EAwIw
GzEZMBcGA1UEAwwQUHlsbyBUZXN0IENBIE9uZTAgFw0yNjEyMTUwNzU0MzdaGA8y
MTI2MTEyMTA3NTQzN1owGzEZMBcGA1UEAwwQUHlsbyBUZXN0IENBIE9uZTBZMBMG
ByqGSM49AgEGCCqGSM49AwEHA0IABABkEdkSwk/fF4ebUwUXs5egSiMaYsc23JQe
HUryJ+6txg2u326JwbZMtRI1iVnixbyPyvWlffMNylC7LzvEQ72jUzBRMB0GA1Ud
DgQWBBTp5u4Tc1/jXmjo3TKYQz7MzHRUWDAfBgNVHSMEGDAWgBTp5u4Tc1/jXmjo
3TKYQz7MzHRUWDAPBgNVHRMBAf8EBTADAQH/MAoGCCqGSM49BAMCA0kAMEYCIQCb
YXSzcxiTMhJIk42HyE/FgWdrGi8X9MuH8W+s1BcVGQIhAPD1AIp34N1lLQkbECye
yPOgUnijpjAQNNFsSKkU29hn
-----END CERTIFICATE-----
)";
// Both PEM texts start directly with the BEGIN line and end with a newline, so kCaOne + kCaTwo
// forms a well-formed bundle with each marker on its own line.
const QByteArray kCaTwo = R"(-----BEGIN CERTIFICATE-----
MIIBjTCCATOgAwIBAgIUcxzc11TovOjGlePcF8HHUJv74o4wCgYIKoZIzj0EAwIw
GzEZMBcGA1UEAwwQUHlsbyBUZXN0IENBIFR3bzAgFw0yNjEyMTUwNzU0MzdaGA8y
MTI2MTEyMTA3NTQzN1owGzEZMBcGA1UEAwwQUHlsbyBUZXN0IENBIFR3bzBZMBMG
ByqGSM49AgEGCCqGSM49AwEHA0IABM3ppxhtOXVzuGgbrkMxlFdb89hU1AobjEbc
LeFrqBUpgt/0itwyN83HOzvD2LzTSqgXTLjdRQQXWEBxPX2+C4SjUzBRMB0GA1Ud
DgQWBBT8wCKfmBsiSzNw+9iciWyY4qKNjTAfBgNVHSMEGDAWgBT8wCKfmBsiSzNw
+9iciWyY4qKNjTAPBgNVHRMBAf8EBTADAQH/MAoGCCqGSM49BAMCA0gAMEUCIDeS
EcHlP9gFT3A0+kyvjfIsVydcxpBv2f3cGD7VHT7tAiEA9Y9XB/UsyqIjyJ/ZZ99M
NG9sHHgSiGr7MkBz3Dd/rrY=
-----END CERTIFICATE-----
)";

const QString kPinA = QString(64, QLatin1Char('a'));
// Sixteen digits repeated four times give 64 lower-case hex characters, the form the pins() rows
// accept; 63 or 65 characters are dropped there.
const QString kPinB = QStringLiteral("0123456789abcdef").repeated(4);
const QString kPinC = QString(64, QLatin1Char('c'));

// The setting NAME (without the PYLO_ prefix) of a loaded configuration, as text.
QString field(const AppConfig &c, const QString &name) {
    if (name == QLatin1String("API_BASE_URL"))
        return c.apiBaseUrl.toString();
    if (name == QLatin1String("SITE_BASE_URL"))
        return c.siteBaseUrl.toString();
    if (name == QLatin1String("THEMES_BASE_URL"))
        return c.themesBaseUrl.toString();
    if (name == QLatin1String("ASSET_BASE_URL"))
        return c.assetBaseUrl.toString();
    if (name == QLatin1String("WEB_BASE_URL"))
        return c.webBaseUrl.toString();
    if (name == QLatin1String("PRODUCT_DOMAIN"))
        return c.productDomain;
    // Joined without spaces and in list order, so two pins from config.ini compare equal to the
    // text "kPinB,kPinC" they were written as.
    if (name == QLatin1String("API_CERT_PINS"))
        return c.apiCertPins.join(QLatin1Char(','));
    if (name == QLatin1String("UPDATE_PUBLISHER"))
        return c.updatePublisher;
    if (name == QLatin1String("EXTRA_CA_FILE"))
        return c.extraCaFile;
    // A mistyped name yields a text that matches no expected value. An empty string would wrongly
    // pass for settings whose default is empty, such as API_CERT_PINS.
    return QStringLiteral("<unknown field %1>").arg(name);
}

// The encoder produces its output lazily, and the QByteArray return type forces the conversion
// while the encoder and the text still exist. With mark set, the byte order mark is written first.
QByteArray encoded(const QString &text, QStringConverter::Encoding encoding, bool mark) {
    QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

QByteArray servers(const QString &line) { return "[servers]\n" + line.toUtf8() + '\n'; }

// @CA1@ and @CA2@ in the test data stand for the two PEM files of the case's directory.
QString expand(QString text, const QTemporaryDir &dir) {
    // Rows are built before init() creates the directory for the case, so the data cannot hold
    // real paths. The placeholders are resolved when the row runs, in the input and in the
    // expected value alike.
    text.replace(QLatin1String("@CA1@"), dir.filePath(QStringLiteral("ca1.pem")));
    text.replace(QLatin1String("@CA2@"), dir.filePath(QStringLiteral("ca2.pem")));
    return text;
}

} // namespace

// Qt Test runs the private slots: initTestCase() once, then for each test its _data function, and
// init() before every row. The helpers below are not slots, so they are not run as tests.
class TestAppConfig : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void precedence_data();
    void precedence();
    void pins_data();
    void pins();
    void extraCaCertificates_data();
    void extraCaCertificates();
    void extraCaCertificatesAreReadAtTheirFirstUse();
    void fromEnvironmentReadsProcessAndStandardPath();
    void encodings_data();
    void encodings();

private:
    AppConfig load(const QProcessEnvironment &env, const QByteArray &ini);
    // Counts from the capture that init() installed for the current row. It relies on the debug
    // output of this category being switched off in initTestCase().
    int warnings() const { return m_log->count(QStringLiteral("PYLO_HUB_CONFIG: ")); }

    // Replaced for every row; destroying the old QTemporaryDir also deletes the files the previous
    // row left in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<pylo::test::LogCapture> m_log;
};

void TestAppConfig::initTestCase() {
    // Only warnings are counted; the summary line at debug level is not one.
    QLoggingCategory::setFilterRules(QStringLiteral("PYLO_HUB_CONFIG.debug=false"));
}

void TestAppConfig::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // ca1.pem holds one certificate and ca2.pem holds both. Each QFile closes at the end of its
    // iteration, which flushes the data before a test can read it.
    for (const auto &[name, pem] : {std::pair{"ca1.pem", kCaOne}, std::pair{"ca2.pem", kCaOne + kCaTwo}}) {
        QFile f(m_dir->filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(pem);
    }
    // One capture at a time: the old one must be gone before the next is installed.
    m_log.reset();
    m_log = std::make_unique<pylo::test::LogCapture>();
}

// Writes config.ini into the case's directory, if one is wanted, and loads from that path. The
// text passes through QString to resolve placeholders and is written back as UTF-8, so this helper
// suits UTF-8 input only; encodings() writes its raw bytes itself.
AppConfig TestAppConfig::load(const QProcessEnvironment &env, const QByteArray &ini) {
    const QString path = m_dir->filePath(QStringLiteral("config.ini"));
    // Null and empty differ here: QByteArray() leaves config.ini absent, while an empty but
    // non-null array would create an empty file.
    if (!ini.isNull()) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(expand(QString::fromUtf8(ini), *m_dir).toUtf8());
    }
    return AppConfig::load(env, path);
}

void TestAppConfig::precedence_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("env");    // empty: variable not set
    QTest::addColumn<QByteArray>("ini"); // null: no config.ini
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("warnings");

    struct Setting {
        // A plain C string because addRow() formats it with %s.
        const char *name;
        QString fromEnv;
        QString fromIni;
        QString byDefault;
    };
    // The environment and config.ini values differ for every setting, so the result shows which
    // source won. The plain http URL with a port and the Cyrillic publisher also show that such
    // values are accepted without a warning.
    const QList<Setting> settings = {
        {"API_BASE_URL", "https://env.example/api", "http://ini.example:8080/api", AppConfig::kDefaultApiBaseUrl},
        {"SITE_BASE_URL", "https://env.example/site", "https://ini.example/site", AppConfig::kDefaultSiteBaseUrl},
        {"THEMES_BASE_URL", "https://env.example/themes", "https://ini.example/themes", AppConfig::kDefaultThemesBaseUrl},
        {"ASSET_BASE_URL", "https://env.example/assets", "https://ini.example/assets", AppConfig::kDefaultAssetBaseUrl},
        {"WEB_BASE_URL", "https://env.example", "https://ini.example", AppConfig::kDefaultWebBaseUrl},
        {"PRODUCT_DOMAIN", "env.example", "ini.example", AppConfig::kDefaultProductDomain},
        {"API_CERT_PINS", kPinA, kPinB + QLatin1Char(',') + kPinC, QString()},
        {"UPDATE_PUBLISHER", "Env Publisher", QStringLiteral("ООО «Пило»"), AppConfig::kDefaultUpdatePublisher},
        {"EXTRA_CA_FILE", "@CA1@", "@CA2@", QString()},
    };
    for (const Setting &s : settings) {
        const QString name = QString::fromLatin1(s.name);
        const QString lower = name.toLower();
        const QByteArray iniLine = servers(lower + QLatin1Char('=') + s.fromIni);
        QTest::addRow("%s: environment over config.ini", s.name) << name << s.fromEnv << iniLine << s.fromEnv << 0;
        QTest::addRow("%s: config.ini without environment", s.name) << name << QString() << iniLine << s.fromIni << 0;
        QTest::addRow("%s: upper-case key in config.ini", s.name)
            << name << QString() << servers(name + QLatin1Char('=') + s.fromIni) << s.fromIni << 0;
        // The null array means no config.ini is written; a missing file is an ordinary case and
        // expects no warning.
        QTest::addRow("%s: default without either", s.name) << name << QString() << QByteArray() << s.byDefault << 0;
        QTest::addRow("%s: key outside [servers] is ignored", s.name)
            << name << QString() << QByteArray("[other]\n" + lower.toUtf8() + '=' + s.fromIni.toUtf8() + '\n') << s.byDefault
            << 0;
    }

    const QString api = QStringLiteral("API_BASE_URL");
    const QByteArray iniApi = servers(QStringLiteral("api_base_url=https://ini.example/api"));
    // A rejected value costs one warning and the search moves on to the next source, so a bad
    // variable does not hide a good config.ini entry.
    QTest::newRow("invalid env URL falls back to config.ini")
        << api << "not a url" << iniApi << "https://ini.example/api" << 1;
    QTest::newRow("relative env URL falls back") << api << "api.example/v1" << iniApi << "https://ini.example/api" << 1;
    QTest::newRow("ftp env URL falls back") << api << "ftp://env.example" << iniApi << "https://ini.example/api" << 1;
    QTest::newRow("URL without host falls back") << api << "https:///path" << iniApi << "https://ini.example/api" << 1;
    // Each source is rejected separately: the mailto: URL from the environment and the file: URL
    // from config.ini give two warnings before the default applies.
    QTest::newRow("invalid env and config.ini fall back to default")
        << api << "mailto:x@example.org" << servers(QStringLiteral("api_base_url=file:///etc/passwd"))
        << AppConfig::kDefaultApiBaseUrl << 2;
    // Three spaces are not an empty string, so precedence() really does set the variable. It must
    // count as unset rather than invalid, hence no warning.
    QTest::newRow("whitespace-only env is unset") << api << "   " << iniApi << "https://ini.example/api" << 0;
    QTest::newRow("lower-case spelling wins over upper-case")
        << api << QString()
        << QByteArray("[servers]\nAPI_BASE_URL=https://upper.example\napi_base_url=https://lower.example\n")
        << "https://lower.example" << 0;
    // The entry under [other] comes first and must not leak into [servers]. Spaces inside the
    // brackets and around key and value are ignored, and the quotes are stripped.
    QTest::newRow("comments, blanks, quotes and spaces")
        << api << QString()
        << QByteArray("; settings\n# more\n\n[other]\napi_base_url=https://other.example\n[ servers ]\n"
                      "  api_base_url = \"https://quoted.example/a\"  \n")
        << "https://quoted.example/a" << 0;
    // Commas separate entries for API_CERT_PINS but must stay part of the text here; QSettings'
    // INI format would split such an unquoted value into a list.
    QTest::newRow("value with commas is one value")
        << QStringLiteral("UPDATE_PUBLISHER") << QString() << servers(QStringLiteral("update_publisher=Pylo, Inc."))
        << "Pylo, Inc." << 0;
}

void TestAppConfig::precedence() {
    QFETCH(QString, name);
    QFETCH(QString, env);
    QFETCH(QByteArray, ini);
    QFETCH(QString, expected);
    QFETCH(int, warnings);

    QProcessEnvironment environment;
    // An unknown variable with the PYLO_ prefix must neither change a setting nor add a warning.
    environment.insert(QStringLiteral("PYLO_UNRELATED"), QStringLiteral("x"));
    if (!env.isEmpty())
        environment.insert(QStringLiteral("PYLO_") + name, expand(env, *m_dir));

    const AppConfig config = load(environment, ini);

    QCOMPARE(field(config, name), expand(expected, *m_dir));
    // The fetched column hides the method of the same name, so this-> is needed to reach the
    // method.
    QCOMPARE(this->warnings(), warnings);
}

void TestAppConfig::pins_data() {
    QTest::addColumn<QString>("env");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("warnings");

    QTest::newRow("one") << kPinA << QStringList{kPinA} << 0;
    QTest::newRow("two, spaces around") << QStringLiteral(" %1 , %2 ").arg(kPinA, kPinB) << QStringList{kPinA, kPinB} << 0;
    QTest::newRow("empty entries skipped") << QStringLiteral(",%1,,").arg(kPinA) << QStringList{kPinA} << 0;
    // The first occurrence keeps its place: A,B,A becomes A,B, without a warning.
    QTest::newRow("duplicates collapse") << QStringLiteral("%1,%2,%1").arg(kPinA, kPinB) << QStringList{kPinA, kPinB} << 0;
    // Upper-case digits are not converted to lower case; the entry is dropped with one warning and
    // the valid pin beside it is kept.
    QTest::newRow("upper case dropped") << QStringLiteral("%1,%2").arg(kPinA.toUpper(), kPinB) << QStringList{kPinB} << 1;
    QTest::newRow("63 digits dropped") << QStringLiteral("%1,%2").arg(kPinA.left(63), kPinB) << QStringList{kPinB} << 1;
    QTest::newRow("65 digits dropped") << QStringLiteral("%1,%2").arg(kPinA + QLatin1Char('a'), kPinB) << QStringList{kPinB}
                                       << 1;
    QTest::newRow("not hex dropped") << QStringLiteral("%1,%2").arg(QString(64, QLatin1Char('g')), kPinB)
                                     << QStringList{kPinB} << 1;
    QTest::newRow("base64 form dropped")
        << QStringLiteral("sha256/AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=,%1").arg(kPinB) << QStringList{kPinB} << 1;
    // Nothing usable from the environment: config.ini (none here) and then the empty default.
    QTest::newRow("all invalid approves nothing") << QStringLiteral("abc,ABC") << QStringList{} << 3;
}

void TestAppConfig::pins() {
    QFETCH(QString, env);
    QFETCH(QStringList, expected);
    // Each malformed entry adds one warning. "abc,ABC" expects three: one for each of its two
    // entries and a further one when no usable pin is left.
    QFETCH(int, warnings);

    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PYLO_API_CERT_PINS"), env);
    const AppConfig config = load(environment, QByteArray());

    QCOMPARE(config.apiCertPins, expected);
    QCOMPARE(this->warnings(), warnings);
}

void TestAppConfig::extraCaCertificates_data() {
    QTest::addColumn<QString>("file"); // in the case's directory
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expectedNames");

    QTest::newRow("one certificate") << "one.pem" << kCaOne << QStringList{"Pylo Test CA One"};
    QTest::newRow("two certificates") << "two.pem" << kCaOne + kCaTwo << QStringList{"Pylo Test CA One", "Pylo Test CA Two"};
    // Text before and after the PEM block is skipped, so a commented bundle still loads.
    QTest::newRow("text around the certificates") << "mixed.pem"
                                                  << "# bundle\n" + kCaTwo + "trailing text\n"
                                                  << QStringList{"Pylo Test CA Two"};
    QTest::newRow("missing file") << "missing.pem" << QByteArray() << QStringList{};
    QTest::newRow("no certificate in it") << "garbage.pem" << QByteArray("not a certificate\n") << QStringList{};
    // The first 200 bytes end inside the third base64 line. The added END line closes the block,
    // so the markers are intact and the content is what fails.
    QTest::newRow("damaged certificate") << "damaged.pem" << kCaOne.left(200) + "\n-----END CERTIFICATE-----\n"
                                         << QStringList{};
    QTest::newRow("a directory") << "." << QByteArray() << QStringList{};
    // The certificate at the start is valid, so the empty result comes from the size alone: 5 *
    // 1024 * 1024 = 5242880 filler bytes follow it.
    QTest::newRow("larger than any bundle")
        << "huge.pem" << kCaOne + QByteArray(qsizetype(5) * 1024 * 1024, '#') << QStringList{};
}

void TestAppConfig::extraCaCertificates() {
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expectedNames);

    // For the "." row this turns the path into the directory itself. The cleaned string goes into
    // the variable and is compared with extraCaFile below.
    const QString path = QDir::cleanPath(m_dir->filePath(file));
    // Empty content means no file is created, which the missing-file and directory rows depend on.
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PYLO_EXTRA_CA_FILE"), path);
    const AppConfig config = load(environment, QByteArray());

    QCOMPARE(config.extraCaFile, path);
    QStringList names;
    // This call to list() is what reads the file, so the warning count must be checked after it.
    for (const QSslCertificate &c : config.extraCaCertificates.list())
        names << c.subjectInfo(QSslCertificate::CommonName).join(QLatin1Char(' '));
    QCOMPARE(names, expectedNames);
    // Loading nothing is reported, once; loading something is not.
    QCOMPARE(warnings(), expectedNames.isEmpty() ? 1 : 0);
}

// Reading a certificate loads the TLS library, which a start must not do before its first frame:
// loading the configuration only names the file, and the first use reads it, once.
void TestAppConfig::extraCaCertificatesAreReadAtTheirFirstUse() {
    const QString path = m_dir->filePath(QStringLiteral("later.pem"));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PYLO_EXTRA_CA_FILE"), path);
    const AppConfig config = load(environment, QByteArray());
    QVERIFY(config.extraCaCertificates.isSet());
    // The file does not exist yet, so an attempt to read it during loading would already have been
    // reported here.
    QCOMPARE(warnings(), 0);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(kCaOne);
    // The file object lives until the end of the function, so it is closed explicitly to put the
    // buffered bytes on disk before list() reads them.
    f.close();
    // Copied before the first read. The copy then does the reading, and the original must see the
    // result even after the file is removed.
    const pylo::core::ExtraCertificates copy = config.extraCaCertificates;
    QCOMPARE(copy.list().size(), 1);
    QVERIFY(QFile::remove(path));
    QCOMPARE(config.extraCaCertificates.list().size(), 1); // read once, shared by the copies
    QCOMPARE(warnings(), 0);
}

void TestAppConfig::fromEnvironmentReadsProcessAndStandardPath() {
    // Must precede the path lookup: test mode moves the standard locations, so the test does not
    // overwrite or delete the user's own config.ini.
    QStandardPaths::setTestModeEnabled(true);
    const QString iniPath = AppConfig::defaultConfigIniPath();
    QCOMPARE(iniPath, QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/config.ini"));
    QVERIFY(QDir().mkpath(QFileInfo(iniPath).absolutePath()));
    {
        QFile f(iniPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One setting is given only here, one both here and in the environment, and the themes URL
        // in neither, so a single load covers all three sources.
        f.write("[servers]\napi_base_url=https://ini.example/api\nsite_base_url=https://ini.example/site\n");
    }
    qputenv("PYLO_SITE_BASE_URL", "https://env.example/site");

    // Reads the real process environment, so the checks below hold only if the variables for the
    // API URL, themes URL and pins are not set where the tests run.
    const AppConfig config = AppConfig::fromEnvironment();

    // Clean-up comes before the comparisons because a failing QCOMPARE returns at once and would
    // leave the variable, the file and test mode in place for later tests.
    qunsetenv("PYLO_SITE_BASE_URL");
    QFile::remove(iniPath);
    QStandardPaths::setTestModeEnabled(false);
    QCOMPARE(config.apiBaseUrl, QUrl(QStringLiteral("https://ini.example/api")));
    QCOMPARE(config.siteBaseUrl, QUrl(QStringLiteral("https://env.example/site")));
    QCOMPARE(config.themesBaseUrl, QUrl(AppConfig::kDefaultThemesBaseUrl));
    QVERIFY(config.apiCertPins.isEmpty());
}

// config.ini as editors save it: UTF-8 with or without its mark, UTF-16 (what some Windows editors
// write) with its mark and CRLF line ends. Anything unreadable is one warning naming the file.
void TestAppConfig::encodings_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("directory"); // config.ini is a directory instead of a file
    QTest::addColumn<bool>("read");
    // The Cyrillic comment and publisher make the encoding matter; a purely ASCII text would read
    // the same in UTF-8 and Windows-1251.
    const QString ini = QStringLiteral("; Серверы\r\n[servers]\r\napi_base_url=https://ini.example/api\r\n"
                                       "update_publisher=ООО «Пило»\r\n");
    QTest::newRow("UTF-8") << ini.toUtf8() << false << true;
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF" + ini.toUtf8()) << false << true;
    QTest::newRow("UTF-16LE with its mark") << encoded(ini, QStringConverter::Utf16LE, true) << false << true;
    QTest::newRow("UTF-16BE with its mark") << encoded(ini, QStringConverter::Utf16BE, true) << false << true;
    QTest::newRow("UTF-16LE without a mark") << encoded(ini, QStringConverter::Utf16LE, false) << false << false;
    // The UTF-32LE mark FF FE 00 00 begins with the UTF-16LE mark FF FE, so a check of two bytes
    // alone would take this for UTF-16.
    QTest::newRow("UTF-32LE with its mark") << encoded(ini, QStringConverter::Utf32LE, true) << false << false;
    // D1 opens a two-byte UTF-8 sequence, but E5 cannot continue it. The invalid bytes sit in a
    // comment, yet the whole file is refused, including its plain ASCII setting.
    QTest::newRow("Windows-1251") << QByteArray(
                                         "; \xD1\xE5\xF0\xE2\xE5\xF0\xFB\n[servers]\napi_base_url=https://ini.example/api\n")
                                  << false << false;
    // The settings in front are valid; the 512 * 1024 = 524288 spaces after them make the file too
    // large.
    QTest::newRow("larger than any config")
        << QByteArray(ini.toUtf8() + QByteArray(qsizetype(512) * 1024, ' ')) << false << false;
    QTest::newRow("a directory") << QByteArray() << true << false;
}

void TestAppConfig::encodings() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, directory);
    QFETCH(bool, read);
    const QString path = m_dir->filePath(QStringLiteral("config.ini"));
    if (directory) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Comparing the written length catches a short write, which could otherwise look like a
        // decoding failure.
        QCOMPARE(f.write(bytes), bytes.size());
    }
    // Calls AppConfig directly, since the load() helper would re-encode the bytes as UTF-8. The
    // empty environment leaves config.ini and the defaults as sources.
    const AppConfig config = AppConfig::load(QProcessEnvironment(), path);
    if (read) {
        QCOMPARE(config.apiBaseUrl, QUrl(QStringLiteral("https://ini.example/api")));
        QCOMPARE(config.updatePublisher, QStringLiteral("ООО «Пило»"));
        QCOMPARE(warnings(), 0);
    } else {
        // An unreadable file contributes nothing, so the default applies even where the
        // api_base_url line itself was legible.
        QCOMPARE(config.apiBaseUrl, QUrl(AppConfig::kDefaultApiBaseUrl));
        QCOMPARE(warnings(), 1);
        // Matches the message text and the full path, so rewording that warning requires changing
        // this line too.
        QVERIFY(m_log->contains(QStringLiteral("Cannot read ") + path));
    }
}

// Provides main() with a QCoreApplication and no GUI. The moc include after it is needed because
// the Q_OBJECT class is defined in this .cpp; without it the meta-object code would be missing at
// link time.
QTEST_GUILESS_MAIN(TestAppConfig)
#include "tst_app_config.moc"
