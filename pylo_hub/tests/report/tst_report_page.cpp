// The problem-report page: opening it is recorded once, each press of its button opens the web
// site's form in the browser again, and an address the platform cannot open is dropped quietly.
#include <QtTest>

#include "frame_test_support.h"
#include "page_test_support.h"
#include "presentation/report/view/report_view_model.h"
#include "theme/app_theme.h"
#include "view_harness.h"

using pylo::hub::ReportViewModel;
using pylo::test::ViewHarness;

namespace {

using RecordingOpener = page_test::RecordingUrlOpener;

struct Report {
    std::shared_ptr<frame_test::ConsentAnalytics> analytics = std::make_shared<frame_test::ConsentAnalytics>();
    std::shared_ptr<frame_test::RecordingNavigation> navigation = std::make_shared<frame_test::RecordingNavigation>();
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::unique_ptr<ReportViewModel> model;
    ViewHarness h;
    QQuickItem *view = nullptr;

    ~Report() { delete view; }
    bool open(const QUrl &webBase) {
        model = std::make_unique<ReportViewModel>(analytics, opener, navigation, webBase);
        view = h.load(QStringLiteral("ReportPage"),
                      {{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(model.get())}}, QSize(480, 800));
        return view != nullptr;
    }
};

} // namespace

class TstReportPage : public QObject {
    Q_OBJECT

private slots:
    void theFormsAddress_data();
    void theFormsAddress();
    void openedOnceRecordedEveryPressOpens();
    void anAddressThatCannotBeOpenedIsDropped();
    void backGoesBack();
    void picture();
};

void TstReportPage::theFormsAddress_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("form");
    QTest::newRow("site") << QStringLiteral("https://pylo.example") << QStringLiteral("https://pylo.example/report");
    QTest::newRow("trailing slash") << QStringLiteral("https://pylo.example/")
                                    << QStringLiteral("https://pylo.example/report");
    QTest::newRow("under a path") << QStringLiteral("https://pylo.example/hub")
                                  << QStringLiteral("https://pylo.example/hub/report");
    QTest::newRow("plain http goes over TLS")
        << QStringLiteral("http://pylo.example?x=1") << QStringLiteral("https://pylo.example/report");
    QTest::newRow("no host") << QStringLiteral("not a site") << QString();
}

void TstReportPage::theFormsAddress() {
    QFETCH(QString, base);
    QFETCH(QString, form);
    QCOMPARE(ReportViewModel::formUrlFor(QUrl(base)).toString(), form);
}

void TstReportPage::openedOnceRecordedEveryPressOpens() {
    Report r;
    QVERIFY(r.open(QUrl(QStringLiteral("https://web.test"))));
    QCOMPARE(r.h.find(QStringLiteral("reportExplanation"))->property("text").toString(),
             QStringLiteral("Ваша ОС пока не поддерживает встроенный браузер.\nОткройте форму во внешнем браузере."));
    QQuickItem *button = r.h.find(QStringLiteral("reportOpenInBrowser"));
    QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), QStringLiteral("Открыть в браузере"));
    for (int i = 0; i < 3; ++i)
        r.h.click(button);
    QCOMPARE(r.opener->opened, (QList<QUrl>(3, QUrl(QStringLiteral("https://web.test/report")))));
    QTRY_COMPARE(r.analytics->events.size(), std::size_t(1));
    QCOMPARE(r.analytics->events[0].text(), QStringLiteral("report_opened {}"));
}

void TstReportPage::anAddressThatCannotBeOpenedIsDropped() {
    Report r;
    QVERIFY(r.open(QUrl(QStringLiteral("not a site"))));
    r.h.click(r.h.find(QStringLiteral("reportOpenInBrowser")));
    QVERIFY(r.opener->opened.isEmpty());
    QVERIFY(ViewHarness::isShown(r.h.find(QStringLiteral("reportOpenInBrowser"))));
}

void TstReportPage::backGoesBack() {
    Report r;
    r.navigation->poppable = true;
    QVERIFY(r.open(QUrl(QStringLiteral("https://web.test"))));
    QQuickItem *back = r.h.find(QStringLiteral("reportBack"));
    QCOMPARE(QAccessible::queryAccessibleInterface(back)->text(QAccessible::Name), QStringLiteral("Назад"));
    r.h.click(back);
    QCOMPARE(r.navigation->pops, 1);
}

void TstReportPage::picture() {
    Report r;
    QVERIFY(r.open(QUrl(QStringLiteral("https://web.test"))));
    r.h.saveScreenshot(QStringLiteral("report_light"));
    r.h.theme().setTheme(
        pylo::core::AppTheme::buildThemeData(pylo::core::Brightness::dark, pylo::core::ThemePreset::classicBlue, false));
    r.h.waitForFrame();
    r.h.saveScreenshot(QStringLiteral("report_dark"));
}

PYLO_VIEW_TEST_MAIN(TstReportPage)
#include "tst_report_page.moc"
