// SPDX-License-Identifier: GPL-3.0-or-later
// Redirects: which statuses, where a Location value leads from the current address, whether
// credentials go along, and the values that cannot be followed.
#include "monitor/Redirect.h"

#include <QTest>

Q_DECLARE_METATYPE(Redirect::Verdict)

class TestRedirect : public QObject
{
    Q_OBJECT

private slots:
    void redirectStatuses();
    void resolve_data();
    void resolve();
    void unusable_data();
    void unusable();
    void displayAddresses_data();
    void displayAddresses();
};

void TestRedirect::redirectStatuses()
{
    QList<int> redirects;
    for (int status = 100; status < 600; ++status) {
        if (isRedirectStatus(status))
            redirects << status;
    }
    QCOMPARE(redirects, (QList<int>{301, 302, 303, 307, 308}));
}

void TestRedirect::resolve_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<Redirect::Verdict>("verdict");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("userInfo"); // of the next address

    const auto follow = Redirect::Verdict::Follow;
    const QString cam = QStringLiteral("http://user:pw@cam:81/dir/pic.cgi?q=1");
    // RFC 3986 reference resolution against a path with a query.
    QTest::newRow("absolute path") << cam << QByteArray("/new/pic.jpg") << follow << "http://cam:81/new/pic.jpg"
                                   << "user:pw";
    QTest::newRow("relative path") << cam << QByteArray("pic2.jpg") << follow << "http://cam:81/dir/pic2.jpg"
                                   << "user:pw";
    QTest::newRow("dot segment") << cam << QByteArray("./x") << follow << "http://cam:81/dir/x" << "user:pw";
    QTest::newRow("parent") << QStringLiteral("http://cam/a/b/c.jpg") << QByteArray("../up.jpg") << follow
                            << "http://cam/a/up.jpg" << "";
    QTest::newRow("parents above the root") << cam << QByteArray("../../../../x") << follow << "http://cam:81/x"
                                            << "user:pw";
    QTest::newRow("query only") << cam << QByteArray("?q=2") << follow << "http://cam:81/dir/pic.cgi?q=2" << "user:pw";
    QTest::newRow("fragment only: the same address") << cam << QByteArray("#top") << follow
                                                     << "http://cam:81/dir/pic.cgi?q=1" << "user:pw";
    QTest::newRow("network path: another host") << cam << QByteArray("//other:8080/x") << follow
                                                << "http://other:8080/x" << "";
    QTest::newRow("network path: same host and port") << cam << QByteArray("//CAM:81/x") << follow
                                                      << "http://cam:81/x" << "user:pw";
    // Absolute addresses and the credentials.
    QTest::newRow("same scheme, host and port") << cam << QByteArray("http://cam:81/x") << follow << "http://cam:81/x"
                                                << "user:pw";
    QTest::newRow("letter case of scheme and host") << cam << QByteArray("HTTP://CAM:81/X") << follow
                                                    << "http://cam:81/X" << "user:pw";
    QTest::newRow("other host") << cam << QByteArray("http://other:81/x") << follow << "http://other:81/x" << "";
    QTest::newRow("other port") << cam << QByteArray("http://cam/x") << follow << "http://cam/x" << "";
    QTest::newRow("default port named") << QStringLiteral("http://u:p@cam/a") << QByteArray("http://cam:80/x")
                                        << follow << "http://cam/x" << "u:p";
    QTest::newRow("http to https, same host") << QStringLiteral("http://u:p@cam/a") << QByteArray("https://cam/x")
                                              << follow << "https://cam/x" << "";
    QTest::newRow("https to https") << QStringLiteral("https://u:p@cam/a") << QByteArray("/b") << follow
                                    << "https://cam/b" << "u:p";
    QTest::newRow("https to another https port") << QStringLiteral("https://u:p@cam/a")
                                                 << QByteArray("https://cam:8443/b") << follow
                                                 << "https://cam:8443/b" << "";
    QTest::newRow("https to http refused") << QStringLiteral("https://u:p@cam/a") << QByteArray("http://cam/b")
                                           << Redirect::Verdict::RefusedInsecure << "http://cam/b" << "";
    QTest::newRow("https to http by network path is https") << QStringLiteral("https://cam/a")
                                                            << QByteArray("//cam/b") << follow << "https://cam/b" << "";
    QTest::newRow("userinfo in Location dropped") << cam << QByteArray("http://evil:pass@cam:81/x") << follow
                                                  << "http://cam:81/x" << "user:pw";
    QTest::newRow("userinfo in Location to another host") << cam << QByteArray("http://a:b@other/x") << follow
                                                           << "http://other/x" << "";
    QTest::newRow("address typed without scheme") << QStringLiteral("u:p@cam:81/dir/a.jpg") << QByteArray("b.jpg")
                                                  << follow << "http://cam:81/dir/b.jpg" << "u:p";
    // Encoding.
    QTest::newRow("blanks around the value") << cam << QByteArray(" \t/x \t") << follow << "http://cam:81/x"
                                             << "user:pw";
    QTest::newRow("space inside") << cam << QByteArray("/a b.jpg") << follow << "http://cam:81/a%20b.jpg" << "user:pw";
    QTest::newRow("UTF-8 path bytes") << cam << QByteArray("/\xC3\xA4.jpg") << follow << "http://cam:81/%C3%A4.jpg"
                                      << "user:pw";
    QTest::newRow("bytes that are not UTF-8") << cam << QByteArray("/\xFF\xFE") << follow << "http://cam:81/%FF%FE"
                                              << "user:pw";
    QTest::newRow("stray percent") << cam << QByteArray("/a%zz") << follow << "http://cam:81/a%25zz" << "user:pw";
    QTest::newRow("encoded bytes kept") << cam << QByteArray("/a%2Fb?x=%20") << follow << "http://cam:81/a%2Fb?x=%20"
                                        << "user:pw";
    QTest::newRow("backslashes are path characters") << cam << QByteArray("\\\\evil/x") << follow
                                                     << "http://cam:81/dir/%5C%5Cevil/x" << "user:pw";
    QTest::newRow("international host name") << cam << QByteArray("http://k\xC3\xA4mera/x") << follow
                                             << "http://xn--kmera-gra/x" << "";
    QTest::newRow("host without path") << cam << QByteArray("http://other") << follow << "http://other/" << "";
    QTest::newRow("host and query without path") << cam << QByteArray("http://other?x") << follow
                                                 << "http://other/?x" << "";
    QTest::newRow("current path with a space") << QStringLiteral("http://cam/my dir/p.jpg") << QByteArray("q.jpg")
                                               << follow << "http://cam/my%20dir/q.jpg" << "";
}

void TestRedirect::resolve()
{
    QFETCH(QString, current);
    QFETCH(QByteArray, location);
    QFETCH(Redirect::Verdict, verdict);
    QFETCH(QString, address);
    QFETCH(QString, userInfo);

    const CameraAddress from = parseCameraAddress(current);
    QVERIFY(from.ok);
    const Redirect redirect = resolveRedirect(from, location);
    QCOMPARE(redirect.verdict, verdict);
    QCOMPARE(redirect.address, address);
    QVERIFY(!redirect.address.contains(QLatin1Char('@')));
    if (verdict != Redirect::Verdict::Follow) {
        QVERIFY(!redirect.next.ok);
        QVERIFY(redirect.next.userInfo.isEmpty());
        return;
    }
    QVERIFY(redirect.next.ok);
    QCOMPARE(redirect.next.userInfo, userInfo);
    if (!from.userInfo.isEmpty())
        QCOMPARE(redirect.sameOrigin, !userInfo.isEmpty());
    // The shown address reads back as the address fetched.
    const CameraAddress again = parseCameraAddress(redirect.address);
    QVERIFY(again.ok);
    QCOMPARE(again.tls, redirect.next.tls);
    QCOMPARE(again.host, redirect.next.host);
    QCOMPARE(again.port, redirect.next.port);
    QCOMPARE(again.path, redirect.next.path);
    // Resolving the result against itself by its own path leads back to it.
    const Redirect same = resolveRedirect(redirect.next, redirect.next.path.toUtf8());
    QCOMPARE(same.address, redirect.address);
}

void TestRedirect::unusable_data()
{
    QTest::addColumn<QByteArray>("location");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("blanks only") << QByteArray(" \t ");
    QTest::newRow("ftp") << QByteArray("ftp://cam/x");
    QTest::newRow("mailto") << QByteArray("mailto:a@b");
    QTest::newRow("javascript") << QByteArray("javascript:alert(1)");
    QTest::newRow("file") << QByteArray("file:///etc/passwd");
    QTest::newRow("scheme without authority") << QByteArray("http:foo");
    QTest::newRow("no host") << QByteArray("http://");
    QTest::newRow("empty host with path") << QByteArray("http:///x");
    QTest::newRow("network path without host") << QByteArray("//");
    QTest::newRow("IPv6 address") << QByteArray("http://[::1]/x");
    QTest::newRow("port 0") << QByteArray("http://cam:0/x");
    QTest::newRow("port 65536") << QByteArray("http://cam:65536/x");
    QTest::newRow("port with letters") << QByteArray("http://cam:8o/x");
    QTest::newRow("header injection") << QByteArray("/x\r\nSet-Cookie: a=b");
    QTest::newRow("LF") << QByteArray("/x\ny");
    QTest::newRow("NUL") << QByteArray("/x\0y", 4);
    QTest::newRow("DEL") << QByteArray("/x\x7Fy");
    QTest::newRow("tab inside") << QByteArray("/x\ty");
    QTest::newRow("longer than the bound") << "/" + QByteArray(MaxLocationBytes, 'a');
}

void TestRedirect::unusable()
{
    QFETCH(QByteArray, location);
    const Redirect redirect = resolveRedirect(parseCameraAddress(QStringLiteral("https://u:p@cam/a/b.jpg")), location);
    QCOMPARE(redirect.verdict, Redirect::Verdict::Unusable);
    QVERIFY(!redirect.reason.isEmpty());
    QVERIFY(!redirect.next.ok);
    QVERIFY(redirect.address.isEmpty());

    // The longest value taken is still taken.
    const Redirect longest = resolveRedirect(parseCameraAddress(QStringLiteral("http://cam/a")),
                                             "/" + QByteArray(MaxLocationBytes - 1, 'a'));
    QCOMPARE(longest.verdict, Redirect::Verdict::Follow);
    QCOMPARE(longest.next.path.size(), MaxLocationBytes);
}

void TestRedirect::displayAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    QTest::newRow("http default port") << "http://u:p@cam:80/x" << "http://cam/x";
    QTest::newRow("https default port") << "https://cam:443/x" << "https://cam/x";
    QTest::newRow("http on 443") << "http://cam:443/x" << "http://cam:443/x";
    QTest::newRow("https on 80") << "https://cam:80/x" << "https://cam:80/x";
    QTest::newRow("without scheme") << "Cam:8080/a b" << "http://cam:8080/a b";
}

void TestRedirect::displayAddresses()
{
    QFETCH(QString, address);
    QFETCH(QString, shown);
    QCOMPARE(displayAddress(parseCameraAddress(address)), shown);
}

QTEST_GUILESS_MAIN(TestRedirect)
#include "tst_redirect.moc"
