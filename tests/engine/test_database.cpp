// Opening files, the catalogue, saved queries and the failures a caller sees.
#include "dbstate.h"
#include "fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <functional>
#include <thread>

using engine::Database;
using engine::DbError;
using engine::FieldDef;
using engine::FieldType;

namespace {

int errorOpening(const QString& path, Database::Access access = Database::Access::Shared,
                 const QString& connect = QString::fromLatin1(Database::kConnect))
{
    try {
        Database db(path, access, connect);
        // A damaged file may open and fail only when its pages are read.
        for (const QString& t : db.TableNames()) db.OpenRecordset(t, engine::RecordsetType::Snapshot);
        return 0;
    } catch (const DbError& e) {
        EXPECT_FALSE(e.description().isEmpty());
        return e.number();
    }
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(DatabaseOpen, BadFilesFailWithANumberNeverACrashOrANewFile)
{
    testing_support::TempFolder folder;
    const QString missing = folder.path(QStringLiteral("missing.mdb"));
    EXPECT_EQ(errorOpening(missing), engine::ErrFileNotFound);
    EXPECT_FALSE(QFile::exists(missing));

    const QString good = folder.copyTemplate(QStringLiteral("good.mdb"));
    EXPECT_EQ(errorOpening(good), 0);
    EXPECT_EQ(errorOpening(good, Database::Access::Shared, QStringLiteral(";pwd=other")), engine::ErrNotValidPassword);

    const QString text = folder.path(QStringLiteral("notes.mdb"));
    writeBytes(text, QByteArray("These are not records.\n").repeated(100));
    EXPECT_EQ(errorOpening(text), engine::ErrUnrecognisedFormat);

    const QString empty = folder.path(QStringLiteral("empty.mdb"));
    writeBytes(empty, QByteArray());
    EXPECT_EQ(errorOpening(empty), engine::ErrUnrecognisedFormat);

    // Cut a copy in the middle: it either refuses to open or fails as its tables are read.
    const QString cut = folder.copyTemplate(QStringLiteral("cut.mdb"));
    {
        QFile f(cut);
        ASSERT_TRUE(f.resize(f.size() / 2));
    }
    EXPECT_NE(errorOpening(cut), 0);
    const QString head = folder.copyTemplate(QStringLiteral("head.mdb"));
    {
        QFile f(head);
        ASSERT_TRUE(f.resize(700));
    }
    EXPECT_EQ(errorOpening(head), engine::ErrUnrecognisedFormat);

    // Pages scrambled after the first: the catalogue or the rows fail to read.
    const QString scrambled = folder.copyTemplate(QStringLiteral("scrambled.mdb"));
    {
        QFile f(scrambled);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(1024);
        f.write(QByteArray(8192, '\x5A'));
    }
    EXPECT_NE(errorOpening(scrambled), 0);
}

// A data file on a server may name a primary and its standby ("a:5432,b:5433"); no server has to
// answer for these: the address is read (and refused) before anything is reached.
TEST(DatabaseOpen, AServerAddressMayListHostsButNeverHoldsAPassword)
{
    auto failure = [](const QString& name) {
        try {
            Database db(name);
            ADD_FAILURE() << "opened " << name.toStdString();
        } catch (const DbError& e) {
            return std::make_pair(e.number(), e.description());
        }
        return std::make_pair(0, QString());
    };
    const QString hosts = QStringLiteral("postgresql://127.0.0.1:1,127.0.0.1:2/vanphong");
    for (const QString& secret : {QStringLiteral("postgresql://clerk:secret@127.0.0.1:1,127.0.0.1:2/vanphong#zeltcv"),
                                  hosts + QStringLiteral("?password=secret#zeltcv"),
                                  QStringLiteral("postgresql://127.0.0.1:1/vanphong?sslmode=disable&password=secret#zeltcv")}) {
        SCOPED_TRACE(secret.toStdString());
        const auto [number, description] = failure(secret);
        EXPECT_EQ(number, engine::ErrNotValidPassword);
        EXPECT_FALSE(description.contains(QStringLiteral("secret"))) << description.toStdString();
    }
    // Nobody listens on either port: the message names both servers, each with its own port.
    const auto [number, description] = failure(hosts + QStringLiteral("?target_session_attrs=read-write#zeltcv"));
    EXPECT_EQ(number, engine::ErrServerUnavailable);
    EXPECT_TRUE(description.contains(QStringLiteral("127.0.0.1:1, 127.0.0.1:2"))) << description.toStdString();
    EXPECT_EQ(failure(QStringLiteral("postgresql://127.0.0.1:1,127.0.0.1:2/vanphong?no_such_setting=1#zeltcv")).first,
              engine::ErrFileNotFound);
    EXPECT_EQ(failure(hosts).first, engine::ErrFileNotFound);  // no data file after '#'
}

TEST(DatabaseOpen, ReadOnlyFilesOpenOnlyForReading)
{
    testing_support::TempFolder folder;
    const QString file = folder.copyTemplate(QStringLiteral("ro.mdb"));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_EQ(errorOpening(file), engine::ErrFileReadOnly);
    Database db(file, Database::Access::ReadOnly);
    EXPECT_TRUE(db.HasTable(QStringLiteral("cvdenmau")));
    try {
        db.Execute(QStringLiteral("DELETE * FROM donvi"));
        ADD_FAILURE() << "a read-only database accepted a write";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), engine::ErrFileReadOnly);
    }
}

TEST(DatabaseOpen, TheCommandLineToolOpensADataFileWithThePassword)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (tool.isEmpty()) GTEST_SKIP() << "sqlcipher is not installed";
    testing_support::TempFolder folder;
    const QString file = folder.copyTemplate(QStringLiteral("cli.mdb"));
    QProcess p;
    p.start(tool, {file});
    p.write("PRAGMA key='mirokelvas';\nSELECT count(*) FROM sqlite_master WHERE name='cvdenmau';\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.readAllStandardOutput().trimmed(), QByteArray("1"));
}

TEST_P(BothEngines, CatalogueDescribesFieldsAndIndexes)
{
    const engine::TableDef def = db->TableDefOf(QStringLiteral("CVDEN2008"));
    EXPECT_EQ(def.name, QStringLiteral("cvden2008"));
    const FieldDef* id = def.field(QStringLiteral("id"));
    ASSERT_NE(id, nullptr);
    EXPECT_TRUE(id->isCounter());
    EXPECT_EQ(id->type, FieldType::Long);
    const FieldDef* noigui = def.field(QStringLiteral("noigui"));
    ASSERT_NE(noigui, nullptr);
    EXPECT_EQ(noigui->type, FieldType::Text);
    EXPECT_EQ(noigui->size, 100);
    EXPECT_TRUE(noigui->allowZeroLength);
    EXPECT_EQ(def.field(QStringLiteral("da_xuli"))->type, FieldType::Boolean);
    EXPECT_EQ(def.field(QStringLiteral("kieuupdate"))->type, FieldType::Integer);
    ASSERT_EQ(def.indexes.size(), 1);
    EXPECT_TRUE(def.indexes[0].primary);
    EXPECT_EQ(def.indexes[0].name, QStringLiteral("PrimaryKey"));

    // A table made with every property comes back with them.
    engine::TableDef t;
    t.name = QStringLiteral("thu");
    FieldDef code = FieldDef::text(QStringLiteral("ma"), 12);
    code.allowZeroLength = false;
    t.fields = {FieldDef::longInt(QStringLiteral("so")), code, FieldDef::memo(QStringLiteral("ghichu")),
                FieldDef::real(QStringLiteral("tien")), FieldDef::yesNo(QStringLiteral("xong"))};
    t.indexes = {{QStringLiteral("khoa"), true, true, {QStringLiteral("so")}},
                 {QStringLiteral("mama"), false, true, {QStringLiteral("ma")}}};
    db->CreateTable(t);
    const engine::TableDef back = db->TableDefOf(QStringLiteral("thu"));
    ASSERT_EQ(back.fields.size(), 5);
    EXPECT_FALSE(back.field(QStringLiteral("ma"))->allowZeroLength);
    EXPECT_EQ(back.field(QStringLiteral("ma"))->size, 12);
    EXPECT_EQ(back.field(QStringLiteral("ghichu"))->type, FieldType::Memo);
    EXPECT_EQ(back.field(QStringLiteral("tien"))->type, FieldType::Double);
    ASSERT_EQ(back.indexes.size(), 2);
    EXPECT_EQ(back.indexes[0].name, QStringLiteral("khoa"));
    EXPECT_TRUE(back.indexes[0].primary);
    EXPECT_EQ(back.indexes[1].name, QStringLiteral("mama"));
    EXPECT_TRUE(back.indexes[1].unique);

    try {
        db->Execute(QStringLiteral("INSERT INTO thu (so, ma) VALUES (1, '')"));
        ADD_FAILURE() << "an empty text went into a field that refuses it";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), engine::ErrZeroLength);
    }
    db->SetAllowZeroLength(QStringLiteral("thu"), QStringLiteral("ma"), true);
    EXPECT_EQ(db->Execute(QStringLiteral("INSERT INTO thu (so, ma) VALUES (1, '')")), 1);
    EXPECT_TRUE(db->TableDefOf(QStringLiteral("thu")).field(QStringLiteral("ma"))->allowZeroLength);
    EXPECT_EQ(db->TableDefOf(QStringLiteral("thu")).indexes.size(), 2);
    EXPECT_THROW(db->Execute(QStringLiteral("INSERT INTO thu (so, ma) VALUES (1, 'x')")), DbError);  // the key holds

    // A key given to a table afterwards, in the dialect's words, keeps its rows.
    db->Execute(QStringLiteral("SELECT so, ma INTO tam FROM thu"));
    db->Execute(QStringLiteral("CREATE INDEX KhoaTam ON tam (so) WITH PRIMARY"));
    const engine::TableDef keyed = db->TableDefOf(QStringLiteral("tam"));
    ASSERT_EQ(keyed.indexes.size(), 1);
    EXPECT_TRUE(keyed.indexes[0].primary);
    EXPECT_EQ(keyed.indexes[0].name, QStringLiteral("KhoaTam"));
    EXPECT_EQ(firstColumn(*db, QStringLiteral("SELECT ma FROM tam")), QString());
    EXPECT_EQ(errorNumber([&] { db->Execute(QStringLiteral("INSERT INTO tam (so, ma) VALUES (1, 'y')")); }), engine::ErrDuplicateKey);
}

TEST_P(BothEngines, FailuresNameTheirCause)
{
    struct Case {
        QString sql;
        int number;
    } cases[] = {
        {QStringLiteral("DELETE * FROM khongco"), engine::ErrTableNotFound},
        {QStringLiteral("UPDATE cvden2008 SET khongco = 1"), engine::ErrItemNotFound},
        {QStringLiteral("UPDATE cvden2008 SET mat = '%1'").arg(QString(21, QLatin1Char('x'))), engine::ErrFieldTooSmall},
        {QStringLiteral("UPDATE cvden2008 SET mat = 'giá 5€'"), engine::ErrCharacterNotStorable},
        {QStringLiteral("SELECT * FROM cvden2008"), engine::ErrSyntax},  // a query is not an action
        {QStringLiteral("CREATE TABLE cvden2008 (x TEXT)"), engine::ErrObjectExists},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        try {
            db->Execute(c.sql);
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), c.number) << e.description().toStdString();
        }
    }
    // Exactly at the limit is fine, in letters, not bytes of UTF-8.
    EXPECT_EQ(db->Execute(QStringLiteral("UPDATE cvden2008 SET mat = '%1' WHERE id = 1").arg(QString(20, QChar(0x1EA1)))), 1);
    try {
        db->OpenRecordset(QStringLiteral("khongco"));
        ADD_FAILURE() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), engine::ErrTableNotFound);
    }
    if (onServer()) return;  // what follows is a file's own
    // A full disk (here: the file may not grow) is said in the clerks' words.
    db->state()->conn.exec("PRAGMA main.max_page_count = 1");
    try {
        db->Execute(QStringLiteral("INSERT INTO cvden2008 (tt_ndung) SELECT tt_ndung & tt_ndung & tt_ndung FROM cvden2008"));
        for (int k = 0; k < 12; ++k) db->Execute(QStringLiteral("INSERT INTO cvden2008 (tt_ndung, noigui) SELECT tt_ndung, noigui FROM cvden2008"));
        ADD_FAILURE() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), engine::ErrDiskFull) << e.description().toStdString();
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("Đĩa chứa tệp dữ liệu đã đầy"))) << e.description().toStdString();
    }
    db->state()->conn.exec("PRAGMA main.max_page_count = 1073741823");
    // A statement that names the open file itself says so at once instead of waiting for itself.
    QElapsedTimer clock;
    clock.start();
    try {
        db->Execute(QStringLiteral("INSERT INTO cvden2008 IN '%1' (stt) VALUES ('7')").arg(docPath));
        ADD_FAILURE() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), engine::ErrFileInUse) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QStringLiteral("đang dùng"))) << e.description().toStdString();
    }
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(errorNumber([&] { db->OpenRecordset(QStringLiteral("SELECT * FROM cvden2008 IN '%1'").arg(docPath)); }),
              engine::ErrFileInUse);
}

// A server's own failures: the link cut, the server stopped in the middle of a save, a statement
// that runs out of time. Each is an error that names the server, leaves nothing half-written, and
// the next action (the same save repeated) works once the server is back.
class ServerFailures : public EngineTest {
protected:
    void SetUp() override
    {
        if (testing_support::TestServer().isEmpty()) GTEST_SKIP() << testing_support::kNoServer;
        open(Backend::Server);
        admin = std::make_unique<Database>(docPath);
    }
    QString one(Database& on, const QString& sql) { return firstColumn(on, sql); }
    void cutLinkOf(Database& clerk) { one(*admin, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(one(clerk, QStringLiteral("SELECT pg_backend_pid()")))); }
    // The throwaway cluster of this run (see with_server.sh), stopped or started.
    static void cluster(const QStringList& action)
    {
        QProcess::execute(QStringLiteral("pg_ctlcluster"),
                          QStringList{qEnvironmentVariable("PGVERSION", QStringLiteral("15")), QStringLiteral("regress")} + action);
    }
    std::unique_ptr<Database> admin;
};

TEST_F(ServerFailures, EachIsReportedNothingIsHalfKeptAndTheNextActionWorks)
{
    auto expectServerError = [](const std::function<void()>& action, int number) {
        try {
            action();
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), number) << e.description().toStdString();
            if (number != engine::ErrChangedByOther) {
                EXPECT_TRUE(e.description().contains(QStringLiteral("máy chủ"), Qt::CaseInsensitive)) << e.description().toStdString();
            }
        }
    };
    // The link cut while the clerk types (between Edit and Update): nothing was under way on it,
    // so the save opens it again and goes through, once, still checked against other clerks.
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM cvden2008 ORDER BY id"));
    rs->Edit();
    rs->SetField(QStringLiteral("noigui"), QStringLiteral("Cắt ngang"));
    cutLinkOf(*db);
    rs->Update();
    EXPECT_EQ(one(*admin, QStringLiteral("SELECT noigui FROM cvden2008 WHERE noigui = 'Cắt ngang'")), QStringLiteral("Cắt ngang"));
    rs->Edit();
    rs->SetField(QStringLiteral("noigui"), QStringLiteral("Của tôi"));
    cutLinkOf(*db);
    admin->Execute(QStringLiteral("UPDATE cvden2008 SET noigui = 'Của người khác' WHERE id = 1"));
    expectServerError([&] { rs->Update(); }, engine::ErrChangedByOther);

    // The link lost in the middle of a write transaction: none of it is kept.
    expectServerError(
        [&] {
            db->WriteTransaction([&] {
                db->Execute(QStringLiteral("UPDATE cvden2008 SET chonin = 'Y' WHERE id = 2"));
                cutLinkOf(*db);
                db->Execute(QStringLiteral("UPDATE cvden2008 SET chonin = 'Y' WHERE id = 3"));
            });
        },
        engine::ErrServerUnavailable);
    EXPECT_EQ(one(*admin, QStringLiteral("SELECT id FROM cvden2008 WHERE chonin = 'Y'")), QString());

    // A statement that runs out of time undoes the write it was part of.
    db->state()->conn.exec("SET statement_timeout = 300");
    expectServerError(
        [&] {
            db->WriteTransaction([&] {
                db->Execute(QStringLiteral("UPDATE cvden2008 SET chonin = 'Z' WHERE id = 1"));
                one(*db, QStringLiteral("SELECT pg_sleep(3)"));
            });
        },
        engine::ErrServerTimeout);
    EXPECT_EQ(one(*admin, QStringLiteral("SELECT id FROM cvden2008 WHERE chonin = 'Z'")), QString());
    EXPECT_EQ(one(*db, QStringLiteral("SELECT count(*) FROM cvden2008")), QStringLiteral("4"));

    // The server stopped in the middle of a save: the new row is not there after the restart,
    // and the same save, repeated, puts it there once.
    auto adding = db->OpenRecordset(QStringLiteral("cvden2008"));
    adding->AddNew();
    adding->SetField(QStringLiteral("noigui"), QStringLiteral("Giữa chừng"));
    expectServerError([&] { adding->Update([] { cluster({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("immediate")}); }); },
                      engine::ErrServerUnavailable);
    cluster({QStringLiteral("start")});
    EXPECT_EQ(one(*admin, QStringLiteral("SELECT count(*) FROM cvden2008 WHERE noigui = 'Giữa chừng'")), QStringLiteral("0"));
    adding->Update();
    EXPECT_EQ(one(*admin, QStringLiteral("SELECT count(*) FROM cvden2008 WHERE noigui = 'Giữa chừng'")), QStringLiteral("1"));
}

// The link lost while the server completes a save's COMMIT: the server may keep the save (here a
// commit waits for a synchronous standby that never answers, and the server is stopped), so the
// clerk is told that it is not known whether the save was kept, never that it was not. Repeated,
// the save meets its own key instead of storing the row twice.
TEST_F(ServerFailures, ASaveCutOffWhileCommittingIsToldAsNotKnownNeverAsNotKept)
{
    auto adding = db->OpenRecordset(QStringLiteral("cvden2008"));
    adding->AddNew();
    adding->SetField(QStringLiteral("noigui"), QStringLiteral("Đang hoàn tất"));
    auto setting = [&](engine::Connection& c) {
        auto show = c.prepare("SHOW synchronous_standby_names");
        return show->step() ? show->columnUtf8(0) : QString();
    };
    admin->state()->conn.exec("ALTER SYSTEM SET synchronous_standby_names = 'khong_co'");
    admin->state()->conn.exec("SELECT pg_reload_conf()");
    std::thread stopper;
    // The server running again and committing without waiting: after the checks below, and
    // whatever happens before them.
    bool restored = false;
    auto restore = [&] {
        if (restored) return;
        restored = true;
        if (stopper.joinable()) stopper.join();
        cluster({QStringLiteral("start")});
        one(*admin, QStringLiteral("SELECT count(*) FROM cvden2008"));  // opens the lost link again
        admin->state()->conn.exec("ALTER SYSTEM RESET synchronous_standby_names");
        admin->state()->conn.exec("SELECT pg_reload_conf()");
    };
    struct Finally {
        std::function<void()> f;
        ~Finally()
        {
            try {
                f();
            } catch (const DbError& e) {
                ADD_FAILURE() << e.description().toStdString();
            }
        }
    } finally{restore};
    QElapsedTimer clock;
    clock.start();
    while (setting(db->state()->conn) != QLatin1String("khong_co") && clock.elapsed() < 5000) QThread::msleep(50);
    ASSERT_EQ(setting(db->state()->conn), QStringLiteral("khong_co"));
    // Commits start to wait once the server's checkpointer has taken the reload in, which comes
    // a moment after the sessions see the setting (on a busy machine, more than a moment).
    QThread::msleep(1500);

    clock.restart();
    stopper = std::thread([] {
        QThread::msleep(1500);
        cluster({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("immediate")});
    });
    try {
        adding->Update();
        ADD_FAILURE() << "the save did not wait for the standby";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), engine::ErrServerUnavailable) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QStringLiteral("chưa biết"))) << e.description().toStdString();
    }
    EXPECT_GE(clock.elapsed(), 1500);
    restore();
    EXPECT_EQ(one(*admin, QStringLiteral("SELECT count(*) FROM cvden2008 WHERE noigui = 'Đang hoàn tất'")), QStringLiteral("1"));
    EXPECT_EQ(errorNumber([&] { adding->Update(); }), engine::ErrDuplicateKey);
    EXPECT_EQ(one(*admin, QStringLiteral("SELECT count(*) FROM cvden2008 WHERE noigui = 'Đang hoàn tất'")), QStringLiteral("1"));
}

TEST_P(BothEngines, SavedQueriesAreKeptInTheFile)
{
    EXPECT_FALSE(db->HasQueryDef(QStringLiteral("QrIn")));
    db->CreateQueryDef(QStringLiteral("QrIn"), QStringLiteral("SELECT * FROM cvden2008 WHERE [chonin]='X'"));
    EXPECT_THROW(db->CreateQueryDef(QStringLiteral("qrin"), QStringLiteral("SELECT 1")), DbError);
    EXPECT_TRUE(db->HasQueryDef(QStringLiteral("qrin")));
    db->SetQueryDefSql(QStringLiteral("QRIN"), QStringLiteral("SELECT * FROM cvden2008\r\nWHERE kieuupdate = 1;"));
    db.reset();
    Database again(docPath);
    EXPECT_EQ(again.QueryDefNames(), QStringList{QStringLiteral("QrIn")});
    EXPECT_EQ(again.QueryDefSql(QStringLiteral("qrin")), QStringLiteral("SELECT * FROM cvden2008\r\nWHERE kieuupdate = 1;"));
    EXPECT_EQ(firstColumn(again, QStringLiteral("SELECT id FROM QrIn")), QStringLiteral("1,4"));
    EXPECT_FALSE(again.TableNames().contains(QStringLiteral("jet_queries")));
    again.DeleteQueryDef(QStringLiteral("QrIn"));
    EXPECT_FALSE(again.HasQueryDef(QStringLiteral("QrIn")));
}

namespace {

// Runs SQL in the stock sqlcipher tool on a data file; its output and errors.
QString stockTool(const QString& tool, const QString& path, const QString& sql)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, {path});
    p.write(("PRAGMA key='mirokelvas';\n" + sql + "\n").toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAll());
}

}  // namespace

// Text indexes are sorted by our TCVN3 rule. The stock tool, which knows only SQLite's NOCASE,
// must never find them out of order, nor re-sort them for the program to lose rows.
TEST_F(EngineTest, TheStockToolNeitherMisreadsNorReSortsOurTextIndexes)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (tool.isEmpty()) GTEST_SKIP() << "the sqlcipher tool is not installed";
    ASSERT_TRUE(korvane::CreateTableFromTemplate(*db, *db, QStringLiteral("cvdimau"), QStringLiteral("cvdi2008"), true));
    for (const char* type : {"Đơn thư", "Công văn", "ĐƠN THƯ", "Ý kiến", "đơn thư", "Ăn ca", "Ân", "Ưu tiên", "Ô tô", "ơn", "Ê"})
        db->Execute(QStringLiteral("INSERT INTO cvdi2008 (so_cv, loai) VALUES ('1', '%1')").arg(QString::fromUtf8(type)));
    db.reset();
    const QString check = stockTool(tool, docPath, QStringLiteral("PRAGMA integrity_check;"));
    EXPECT_FALSE(check.contains(QStringLiteral("missing from index"))) << check.toStdString();
    EXPECT_FALSE(check.contains(QStringLiteral("wrong # of entries"))) << check.toStdString();
    stockTool(tool, docPath, QStringLiteral("REINDEX;"));
    stockTool(tool, docPath, QStringLiteral("VACUUM;"));
    Database again(docPath);
    EXPECT_EQ(firstColumn(again, QStringLiteral("SELECT count(*) FROM cvdi2008 WHERE loai = 'Đơn thư'")), QStringLiteral("3"));
    EXPECT_EQ(firstColumn(again, QStringLiteral("SELECT count(*) FROM cvdi2008 WHERE loai = 'ư' & 'u tiên'")), QStringLiteral("1"));
    EXPECT_EQ(again.CheckPages(), QString());
}

// A file of an earlier version: text columns declared NOCASE, indexes sorted by our rule under
// that name. Read-only it is read as it is; the first open for writing upgrades it, once.
TEST_F(EngineTest, AFileOfTheOldCollationIsUpgradedOnceWhenOpened)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (tool.isEmpty()) GTEST_SKIP() << "the sqlcipher tool is not installed";
    ASSERT_TRUE(korvane::CreateTableFromTemplate(*db, *db, QStringLiteral("cvdimau"), QStringLiteral("cvdi2008"), true));
    for (const char* type : {"Đơn thư", "Công văn", "ĐƠN THƯ", "Ý kiến", "đơn thư", "Ăn ca", "Ân", "Ưu tiên"})
        db->Execute(QStringLiteral("INSERT INTO cvdi2008 (so_cv, loai) VALUES ('1', '%1')").arg(QString::fromUtf8(type)));
    db->Execute(QStringLiteral("DELETE * FROM cvdi2008 WHERE loai = 'Ưu tiên'"));  // the counter stays at 8
    db->CreateQueryDef(QStringLiteral("QrIn"), QStringLiteral("SELECT * FROM cvdi2008 WHERE chonin = 'X'"));
    db.reset();
    // Made old: the declarations as earlier versions wrote them (the indexes are sorted alike).
    stockTool(tool, docPath,
              QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, 'COLLATE TCVN3_NOCASE', "
                             "'COLLATE NOCASE'); PRAGMA writable_schema = OFF;"));
    auto schemaText = [&] {
        return stockTool(tool, docPath, QStringLiteral("SELECT group_concat(sql, ' | ') FROM sqlite_master WHERE name NOT LIKE 'jet%';"));
    };
    auto version = [&] { return stockTool(tool, docPath, QStringLiteral("PRAGMA schema_version;")).trimmed(); };
    ASSERT_TRUE(schemaText().contains(QStringLiteral("COLLATE NOCASE")));
    {
        Database reader(docPath, Database::Access::ReadOnly);
        EXPECT_EQ(firstColumn(reader, QStringLiteral("SELECT count(*) FROM cvdi2008 WHERE loai = 'Đơn thư'")), QStringLiteral("3"));
    }
    ASSERT_TRUE(schemaText().contains(QStringLiteral("COLLATE NOCASE")));  // a reader changes nothing

    auto writer = std::make_unique<Database>(docPath);
    const QString upgraded = schemaText();
    EXPECT_FALSE(upgraded.contains(QStringLiteral("COLLATE NOCASE"))) << upgraded.toStdString();
    EXPECT_TRUE(upgraded.contains(QStringLiteral("\"loai\" TEXT(50) COLLATE TCVN3_NOCASE"))) << upgraded.toStdString();
    EXPECT_TRUE(upgraded.contains(QStringLiteral("CREATE INDEX \"cvdi2008.loai\""))) << upgraded.toStdString();
    EXPECT_EQ(writer->CheckPages(), QString());
    EXPECT_EQ(firstColumn(*writer, QStringLiteral("SELECT id FROM cvdi2008 WHERE loai = 'Đơn thư' ORDER BY id")), QStringLiteral("1,3,5"));
    EXPECT_EQ(firstColumn(*writer, QStringLiteral("SELECT count(*) FROM cvden2008")), QStringLiteral("4"));
    EXPECT_EQ(writer->QueryDefSql(QStringLiteral("qrin")), QStringLiteral("SELECT * FROM cvdi2008 WHERE chonin = 'X'"));
    auto rs = writer->OpenRecordset(QStringLiteral("cvdi2008"));
    rs->AddNew();
    EXPECT_EQ(rs->Field(QStringLiteral("id")).toInt(), 9);  // the counter kept its place
    rs->CancelUpdate();
    rs.reset();
    writer.reset();
    QString msg;
    EXPECT_TRUE(korvane::KiemtraMDB(docPath, QStringLiteral("zeltcv"), msg, nullptr));
    const QString once = version();
    Database(docPath).Close();
    EXPECT_EQ(version(), once);
}
