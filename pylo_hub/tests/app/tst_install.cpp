// What `cmake --install` puts in place, installed into a prefix of this suite's own: the desktop
// entry and the AppStream metainfo as the desktop's own checkers judge them and naming what is
// installed beside them, the icon in each size of the icon theme, and the installed program,
// which starts on the session's X display against the stand-in to its first frame with the source
// and build trees out of its sight, in a window the desktop matches to the entry.
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <type_traits>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <xcb/xcb.h>

#include "core/utils/build_version.h"
#include "core/utils/desktop_entry_id.h"
#include "test_certs.h"
#include "test_standin.h"

using pylo::hub::kDesktopEntryId;

namespace {

struct Ran {
    int exitCode = -1;
    QString output; // standard output and error, as they came
};

Ran run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Ran ran;
    if (!process.waitForStarted(30000)) {
        ran.output = program + QStringLiteral(" did not start: ") + process.errorString();
        return ran;
    }
    process.waitForFinished(240000);
    ran.output = QString::fromUtf8(process.readAll());
    ran.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return ran;
}

// The keys of a desktop entry's main group, each as written (localised keys under their own name).
QHash<QString, QString> desktopEntryKeys(const QString &path) {
    QFile file(path);
    QHash<QString, QString> keys;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inMainGroup = line == QLatin1String("[Desktop Entry]");
        else if (inMainGroup && line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char('#')))
            keys.insert(line.section(QLatin1Char('='), 0, 0).trimmed(), line.section(QLatin1Char('='), 1).trimmed());
    }
    return keys;
}

// The class in the WM_CLASS of the window that process `pid` shows on the X display (the property
// holds the instance's name and the class, each ended by a zero byte), by which an X desktop finds
// the window's entry; empty while the process shows none.
QString shownWindowClassOf(qint64 pid) {
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    const auto disconnect = qScopeGuard([connection] { xcb_disconnect(connection); });
    if (xcb_connection_has_error(connection))
        return {};
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    const auto reply = [](auto *r) {
        return std::unique_ptr<std::remove_pointer_t<decltype(r)>, decltype(&free)>(r, &free);
    };
    const QByteArray pidName = "_NET_WM_PID";
    const auto pidAtom = reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, quint16(pidName.size()), pidName.constData()), nullptr));
    const auto tree = reply(xcb_query_tree_reply(connection, xcb_query_tree(connection, screens.data->root), nullptr));
    if (!pidAtom || pidAtom->atom == XCB_ATOM_NONE || !tree)
        return {};
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const auto attributes =
            reply(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const auto owner = reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, children[i], pidAtom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (!owner || xcb_get_property_value_length(owner.get()) != 4 ||
            *static_cast<const quint32 *>(xcb_get_property_value(owner.get())) != quint32(pid))
            continue;
        const auto wmClass = reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, children[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
        if (!wmClass)
            continue;
        const QByteArray value(static_cast<const char *>(xcb_get_property_value(wmClass.get())),
                               xcb_get_property_value_length(wmClass.get()));
        return QString::fromUtf8(value.split('\0').value(1));
    }
    return {};
}

bool isExecutableFile(const QString &path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

class TstInstall : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void theIconIsThereInEachSizeOfTheTheme_data();
    void theIconIsThereInEachSizeOfTheTheme();
    void theDesktopEntryPassesItsCheckAndNamesWhatIsInstalled();
    void theMetainfoPassesItsCheckAndNamesTheEntry();
    void theInstalledProgramStartsOutOfSightOfTheTrees();

private:
    QString installed(const QString &path) const { return m_prefix + QLatin1Char('/') + path; }
    QString desktopEntry() const {
        return installed(QStringLiteral("share/applications/") + kDesktopEntryId + QStringLiteral(".desktop"));
    }
    QString metainfo() const {
        return installed(QStringLiteral("share/metainfo/") + kDesktopEntryId + QStringLiteral(".metainfo.xml"));
    }
    // How this computer lets a process be started with the two trees covered by empty folders: a
    // mount namespace of its own (as root), else one in a user namespace; empty when neither.
    static QStringList hidingCommand(const QString &folder);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_prefix;
};

void TstInstall::initTestCase() {
    // Outside both trees, as an installation is.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pylo-install-XXXXXX"));
    QVERIFY(m_dir->isValid());
    m_prefix = m_dir->filePath(QStringLiteral("prefix"));
    const Ran install = run(QStringLiteral(PYLO_CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(PYLO_BUILD_DIR),
                                                                 QStringLiteral("--prefix"), m_prefix});
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));
}

void TstInstall::theIconIsThereInEachSizeOfTheTheme_data() {
    QTest::addColumn<int>("size");
    for (const QString &size : QStringLiteral(PYLO_ICON_SIZES).split(QLatin1Char(',')))
        QTest::addRow("%sx%s", qPrintable(size), qPrintable(size)) << size.toInt();
}

void TstInstall::theIconIsThereInEachSizeOfTheTheme() {
    QFETCH(int, size);
    const QString path = installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kDesktopEntryId));
    const QImage icon(path);
    QVERIFY2(!icon.isNull(), qPrintable(path));
    QCOMPARE(icon.size(), QSize(size, size));
    // The logo's rounded corners stay transparent and its face opaque: the picture was scaled with
    // its transparency, not laid on a background.
    QVERIFY(icon.hasAlphaChannel());
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
}

void TstInstall::theDesktopEntryPassesItsCheckAndNamesWhatIsInstalled() {
    QVERIFY2(QFileInfo::exists(desktopEntry()), qPrintable(desktopEntry()));
    // Not even a hint: each one is something a launcher shows wrong (an entry listed twice, say).
    const Ran check = run(QStringLiteral("desktop-file-validate"), {desktopEntry()});
    QVERIFY2(check.exitCode == 0 && check.output.trimmed().isEmpty(), qPrintable(check.output));

    const QHash<QString, QString> keys = desktopEntryKeys(desktopEntry());
    // The program it starts is the installed one, found on the PATH by its bare name.
    const QString exec = keys.value(QStringLiteral("Exec"));
    QVERIFY2(!exec.isEmpty() && !exec.contains(QLatin1Char('/')), qPrintable(exec));
    QVERIFY2(isExecutableFile(installed(QStringLiteral("bin/") + exec.section(QLatin1Char(' '), 0, 0))), qPrintable(exec));
    // Its icon is the theme's icon of the program's name, which the notifications name as well.
    QCOMPARE(keys.value(QStringLiteral("Icon")), kDesktopEntryId);
    QVERIFY(QFileInfo::exists(
        installed(QStringLiteral("share/icons/hicolor/256x256/apps/") + kDesktopEntryId + QStringLiteral(".png"))));
}

void TstInstall::theMetainfoPassesItsCheckAndNamesTheEntry() {
    QVERIFY2(QFileInfo::exists(metainfo()), qPrintable(metainfo()));
    // The check of an installed tree: each metainfo file and what it refers to in the tree (its
    // desktop entry), offline, so no address the file names is fetched.
    const Ran check =
        run(QStringLiteral("appstreamcli"), {QStringLiteral("validate-tree"), QStringLiteral("--no-net"), m_prefix});
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));
    // Not even a remark (its lines start with the level).
    for (const QString &line : check.output.split(QLatin1Char('\n')))
        QVERIFY2(!line.contains(QRegularExpression(QStringLiteral("^[EWIP]: "))), qPrintable(check.output));

    QFile file(metainfo());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString id;
    QString launchable;
    QString binary;
    QString newestRelease;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("id"))
            id = xml.readElementText();
        else if (name == QLatin1String("launchable") &&
                 xml.attributes().value(QLatin1String("type")) == QLatin1String("desktop-id"))
            launchable = xml.readElementText();
        else if (name == QLatin1String("binary"))
            binary = xml.readElementText();
        else if (name == QLatin1String("release") && newestRelease.isEmpty())
            newestRelease = xml.attributes().value(QLatin1String("version")).toString();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(id, kDesktopEntryId);
    // The software centre opens the installed entry and finds the installed program.
    QCOMPARE(launchable, kDesktopEntryId + QStringLiteral(".desktop"));
    QVERIFY(QFileInfo::exists(installed(QStringLiteral("share/applications/") + launchable)));
    QVERIFY2(isExecutableFile(installed(QStringLiteral("bin/") + binary)), qPrintable(binary));
    // Its newest release is the one that runs: a new version comes with its release entry.
    QCOMPARE(newestRelease, pylo::hub::BuildVersion::kVersion);
}

QStringList TstInstall::hidingCommand(const QString &folder) {
    for (const QStringList &command :
         {QStringList{QStringLiteral("unshare"), QStringLiteral("--mount"), QStringLiteral("--propagation"),
                      QStringLiteral("private")},
          QStringList{QStringLiteral("unshare"), QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                      QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private")}}) {
        const Ran probe =
            run(command[0], command.mid(1) + QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                                         QStringLiteral("mount -t tmpfs none \"$0\""), folder});
        if (probe.exitCode == 0)
            return command;
    }
    return {};
}

void TstInstall::theInstalledProgramStartsOutOfSightOfTheTrees() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run the suite inside ./scripts/test-session.sh");
    const QString program = installed(QStringLiteral("bin/pylo_hub"));
    QVERIFY2(isExecutableFile(program), qPrintable(program));
    const pylo::test::TestCerts certs = pylo::test::TestCerts::fromEnvironment();
    QVERIFY(certs.isValid());
    auto server = pylo::test::startStandin(certs);
    // The stand-in's authority as a user's file, outside the build tree that holds the original.
    const QString home = m_dir->filePath(QStringLiteral("home"));
    const QString runtime = m_dir->filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString ca = home + QStringLiteral("/stand-in-ca.pem");
    QVERIFY(QFile::copy(certs.caFile(), ca));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Nothing that would lead the program to the trees' libraries, plugins or views.
    for (const char *name :
         {"LD_LIBRARY_PATH", "QT_PLUGIN_PATH", "QML_IMPORT_PATH", "QML2_IMPORT_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH"})
        env.remove(QString::fromLatin1(name));
    // A sanitizer build's suppression files are in the source tree: the program reads copies.
    for (const char *name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        QString options = env.value(QString::fromLatin1(name));
        const QRegularExpressionMatch file = QRegularExpression(QStringLiteral("suppressions=([^:]+)")).match(options);
        if (!file.hasMatch())
            continue;
        const QString copy = home + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".supp");
        QVERIFY(QFile::copy(file.captured(1), copy));
        env.insert(QString::fromLatin1(name), options.replace(file.capturedStart(1), file.capturedLength(1), copy));
    }
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("PYLO_HUB_ROOT.info=true"));
    const QString api = server->baseUrl().toString(QUrl::StripTrailingSlash);
    for (const char *name : {"PYLO_API_BASE_URL", "PYLO_SITE_BASE_URL", "PYLO_THEMES_BASE_URL", "PYLO_ASSET_BASE_URL"})
        env.insert(QString::fromLatin1(name), api);
    env.insert(QStringLiteral("PYLO_PRODUCT_DOMAIN"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("PYLO_API_CERT_PINS"), certs.serverPin());
    env.insert(QStringLiteral("PYLO_EXTRA_CA_FILE"), ca);

    // The deeper tree first: covering the outer one first would take the inner one's folder away.
    QStringList trees{QDir(QStringLiteral(PYLO_BUILD_DIR)).canonicalPath(),
                      QDir(QStringLiteral(PYLO_SOURCE_DIR)).canonicalPath()};
    std::sort(trees.begin(), trees.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    const QString probe = m_dir->filePath(QStringLiteral("probe"));
    QVERIFY(QDir().mkpath(probe));
    QStringList command = hidingCommand(probe);
    if (command.isEmpty()) {
        qInfo("No mount namespace can be had here: the program starts with the trees in sight");
    } else {
        command << QStringLiteral("/bin/sh") << QStringLiteral("-c")
                << QStringLiteral("for tree in \"$1\" \"$2\"; do if [ -d \"$tree\" ]; then mount -t tmpfs -o size=64k "
                                  "pylo-hidden \"$tree\" || exit 97; fi; done; shift 2; exec \"$@\"")
                << QStringLiteral("sh") << trees;
    }
    command << program;

    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(home);
    process.start(command[0], command.mid(1));
    QVERIFY2(process.waitForStarted(30000), qPrintable(process.errorString()));
    const auto stop = qScopeGuard([&process] {
        process.kill();
        process.waitForFinished(10000);
    });
    QByteArray seen;
    const QByteArray firstFrame = "First frame of /login ";
    const bool drawn = QTest::qWaitFor(
        [&] {
            seen += process.readAllStandardError();
            return seen.contains(firstFrame) || process.state() == QProcess::NotRunning;
        },
        120000);
    if (!drawn || !seen.contains(firstFrame)) {
        // Qt Test cuts a failure's message short: the program's own lines go out one by one.
        seen += process.readAllStandardError();
        for (const QByteArray &line : seen.right(12000).split('\n'))
            qInfo("program: %s", line.constData());
    }
    QVERIFY2(drawn && seen.contains(firstFrame), "no first frame of /login (the program's lines are above)");
    // Its window's class is the one the entry names for the window, so an X desktop shows the
    // running program under the entry's name and icon (where Wayland goes by the entry's name).
    const QString entryClass = desktopEntryKeys(desktopEntry()).value(QStringLiteral("StartupWMClass"));
    QVERIFY(!entryClass.isEmpty());
    QString windowClass;
    QTRY_VERIFY_WITH_TIMEOUT(!(windowClass = shownWindowClassOf(process.processId())).isEmpty(), 60000);
    QCOMPARE(windowClass, entryClass);
    // Once its page is out, it talks to the stand-in over TLS with the authority and pin it was given.
    QTRY_VERIFY_WITH_TIMEOUT(!server->received().isEmpty(), 60000);
    QCOMPARE(process.state(), QProcess::Running);
    QVERIFY2(!QFileInfo::exists(home + QStringLiteral("/.local/share/Pylo/Pylo Hub/crash.log")), seen.constData());
}

QTEST_GUILESS_MAIN(TstInstall)
#include "tst_install.moc"
