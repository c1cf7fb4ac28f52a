// Morvalen.exe as Windows reads it: the version that Explorer's properties and "Apps &
// features" show, the manifest the loader applies, and the icon group the shell draws the
// program with.
#include <QScopeGuard>
#include <QTest>
#include <QUuid>
#include <QVersionNumber>

#include <windows.h>

using namespace Qt::StringLiterals;

namespace {

// The executable's resources, loaded as data, as the shell loads them.
class ExecutableResources
{
public:
    // Mapping the file as data runs none of its code and loads none of its imports. A failed load
    // leaves module null, so callers check isLoaded() before resource(): FindResourceW takes a
    // null module to mean the running test's own executable.
    explicit ExecutableResources(const wchar_t *path)
        : module(LoadLibraryExW(path, nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
    {
    }
    ~ExecutableResources()
    {
        if (module)
            FreeLibrary(module);
    }
    // A copy would hold the same handle and free it a second time.
    ExecutableResources(const ExecutableResources &) = delete;
    ExecutableResources &operator=(const ExecutableResources &) = delete;

    bool isLoaded() const { return module != nullptr; }

    // The bytes are copied out of the mapped file, so the result stays valid after this object is
    // gone. A resource that is not found gives an empty array, which callers test for.
    QByteArray resource(const wchar_t *type, const wchar_t *name) const
    {
        HRSRC found = FindResourceW(module, name, type);
        if (!found)
            return {};
        const auto *data = static_cast<const char *>(LockResource(LoadResource(module, found)));
        return QByteArray(data, qsizetype(SizeofResource(module, found)));
    }

private:
    HMODULE module;
};

// An icon group's header and entries, as RT_GROUP_ICON stores them.
#pragma pack(push, 2)
struct GroupIconEntry
{
    // A byte cannot hold 256, so an icon of that side is stored as 0; iconGroup() turns it back.
    BYTE width;
    BYTE height;
    BYTE colourCount;
    BYTE reserved;
    WORD planes;
    WORD bitsPerPixel;
    DWORD bytes;
    // Under the packing of 2 the entry ends here at 14 bytes. Natural alignment would pad it to
    // 16, and each entry after the first would be read from the wrong place.
    WORD id;
};
struct GroupIconHeader
{
    WORD reserved;
    WORD type;
    WORD count;
};
#pragma pack(pop)

// The value is looked up in the string table for language 0409 and code page 04E4, which is 1252
// in decimal: the pair versionInformation() checks in the Translation block. A missing string
// gives a null QString.
QString versionString(const QByteArray &block, const wchar_t *name)
{
    void *value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904E4\\") + name;
    if (!VerQueryValueW(block.constData(), path.c_str(), &value, &length) || length == 0)
        return {};
    // The length counts the terminating null, so a value of "1.0" comes with length 4 and gives 3
    // characters. The check for 0 above keeps -1 from being passed, which would make Qt search for
    // a terminator.
    return QString::fromWCharArray(static_cast<const wchar_t *>(value), int(length) - 1);
}

// The systems an activation context's compatibility information names, in its order. Windows
// 10 and later give each entry the highest version tested too, which older systems do not.
QStringList supportedSystems(const QByteArray &information)
{
    struct Entry
    {
        GUID id;
        DWORD type;
    };
    // The 8-byte member aligns this entry to 8 and makes it 32 bytes long, against 20 for Entry.
    // It also moves the first entry from offset 4 to offset 8.
    struct EntryWithVersion
    {
        GUID id;
        DWORD type;
        ULONGLONG maxVersionTested;
    };
    const DWORD count = *reinterpret_cast<const DWORD *>(information.constData());
    // The layout is told from the size alone. Four systems take 8 + 4 * 32 = 136 bytes with
    // versions and 4 + 4 * 20 = 84 without.
    const bool withVersion = information.size()
        == qsizetype(alignof(EntryWithVersion) + count * sizeof(EntryWithVersion));
    QStringList systems;
    for (DWORD i = 0; i < count; ++i) {
        const char *at = information.constData()
            + (withVersion ? alignof(EntryWithVersion) + i * sizeof(EntryWithVersion)
                           : sizeof(DWORD) + i * sizeof(Entry));
        // Both layouts begin with the GUID and the type, so the shorter struct reads either of
        // them.
        const auto *entry = reinterpret_cast<const Entry *>(at);
        if (entry->type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS)
            systems.append(QUuid(entry->id).toString(QUuid::WithBraces).toUpper());
    }
    return systems;
}

QString windowsSetting(HANDLE context, const wchar_t *settingsNamespace, const wchar_t *name)
{
    // The buffer's 64 characters include the terminator. A longer value makes the query fail, and
    // the caller then sees an empty string.
    wchar_t value[64];
    SIZE_T length = 0;
    if (!QueryActCtxSettingsW(0, context, settingsNamespace, name, value, 64, &length))
        return {};
    return QString::fromWCharArray(value);
}

} // namespace

// Each slot opens the executable afresh through path and shares nothing else, so the tests can run
// alone or in any order.
class tst_Executable : public QObject
{
    Q_OBJECT
private slots:
    void versionInformation();
    void manifest();
    void activationContext();
    void iconGroup();

private:
    const std::wstring path = QStringLiteral(MORVALEN_EXE).toStdWString();
};

void tst_Executable::versionInformation()
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    QVERIFY2(size > 0, "no version information");
    QByteArray block(qsizetype(size), '\0');
    QVERIFY(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    void *value = nullptr;
    UINT length = 0;
    QVERIFY(VerQueryValueW(block.constData(), L"\\", &value, &length));
    const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
    QCOMPARE(fixed->dwSignature, DWORD(0xFEEF04BD));
    // The version's four parts, in the high and low words of the most and least significant
    // halves.
    const QList<int> parts = QVersionNumber::fromString(QStringLiteral(VERSION)).segments();
    // This comes before the at() calls below, which need four parts: a VERSION of "1.2" stops
    // here.
    QCOMPARE(parts.size(), 4);
    const DWORD mostSignificant = DWORD(parts.at(0)) << 16 | DWORD(parts.at(1));
    const DWORD leastSignificant = DWORD(parts.at(2)) << 16 | DWORD(parts.at(3));
    QCOMPARE(fixed->dwFileVersionMS, mostSignificant);
    QCOMPARE(fixed->dwFileVersionLS, leastSignificant);
    QCOMPARE(fixed->dwProductVersionMS, mostSignificant);
    QCOMPARE(fixed->dwProductVersionLS, leastSignificant);

    QVERIFY(VerQueryValueW(block.constData(), L"\\VarFileInfo\\Translation", &value, &length));
    // Four bytes are exactly one pair of language and code page, so a second translation would
    // fail here.
    QCOMPARE(length, UINT(4));
    const auto *translation = static_cast<const WORD *>(value);
    QCOMPARE(translation[0], WORD(0x0409)); // US English
    QCOMPARE(translation[1], WORD(1252));

    // As Explorer's Details and Task Manager show them.
    QCOMPARE(versionString(block, L"FileVersion"), VERSION);
    QCOMPARE(versionString(block, L"ProductVersion"), VERSION);
    QCOMPARE(versionString(block, L"FileDescription"), NAME);
    QCOMPARE(versionString(block, L"ProductName"), NAME);
    QCOMPARE(versionString(block, L"CompanyName"), DEVELOPERS);
    QCOMPARE(versionString(block, L"LegalCopyright"), COPYRIGHT);
    QCOMPARE(versionString(block, L"OriginalFilename"), FILE_NAME);
    QCOMPARE(versionString(block, L"InternalName"), NAME);
}

void tst_Executable::manifest()
{
    const ExecutableResources resources(path.c_str());
    QVERIFY(resources.isLoaded());
    const QByteArray manifest =
        resources.resource(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1)); // RT_MANIFEST, the program's
    QVERIFY2(!manifest.isEmpty(), "no manifest");
    // These are searches in the manifest's raw text, so the quotes and spacing must match as well
    // as the values.
    QVERIFY(manifest.contains(R"(name="Microsoft.Windows.Common-Controls")"));
    QVERIFY(manifest.contains(R"(version="6.0.0.0")"));
    QVERIFY(manifest.contains(R"(level="asInvoker")"));
    QVERIFY(manifest.contains(R"(uiAccess="false")"));
}

// The systems the manifest names and the density awareness it asks for, as Windows reads them
// into the activation context it runs the program in.
void tst_Executable::activationContext()
{
    ACTCTXW description{};
    description.cbSize = sizeof description;
    description.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    description.lpSource = path.c_str();
    description.lpResourceName = MAKEINTRESOURCEW(1);
    const HANDLE context = CreateActCtxW(&description);
    QVERIFY2(context != INVALID_HANDLE_VALUE, "the manifest makes no activation context");
    const auto release = qScopeGuard([context] { ReleaseActCtx(context); });

    SIZE_T size = 0;
    QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext, nullptr, 0,
                 &size);
    QByteArray information(qsizetype(size), '\0');
    QVERIFY(QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext,
                         information.data(), size, &size));
    // Windows 10 and 11 alone, the systems whose functions the executable imports.
    QCOMPARE(supportedSystems(information),
             QStringList({u"{8E0F7A12-BFB3-4FE8-B9A5-48FD50A15A9A}"_s}));

    QCOMPARE(windowsSetting(context, L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                            L"dpiAwareness"),
             u"PerMonitorV2"_s);
}

void tst_Executable::iconGroup()
{
    const ExecutableResources resources(path.c_str());
    QVERIFY(resources.isLoaded());
    const QByteArray group = resources.resource(MAKEINTRESOURCEW(14), L"MAINICON"); // RT_GROUP_ICON
    QVERIFY2(group.size() >= qsizetype(sizeof(GroupIconHeader)), "no icon group MAINICON");
    const auto *header = reinterpret_cast<const GroupIconHeader *>(group.constData());
    QCOMPARE(header->type, WORD(1));
    // The size must match the count exactly, which also keeps the loop below within the data: six
    // icons take 6 + 6 * 14 = 90 bytes.
    QCOMPARE(group.size(),
             qsizetype(sizeof(GroupIconHeader) + header->count * sizeof(GroupIconEntry)));

    QList<int> sides;
    // One header further on is 6 bytes, where the packed entries begin.
    const auto *entries = reinterpret_cast<const GroupIconEntry *>(header + 1);
    for (WORD i = 0; i < header->count; ++i) {
        QCOMPARE(entries[i].width, entries[i].height);
        QCOMPARE(entries[i].bitsPerPixel, WORD(32));
        // The image itself is a resource of its own, as the entry numbers it.
        QVERIFY(
            !resources.resource(MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(entries[i].id)).isEmpty());
        sides.append(entries[i].width == 0 ? 256 : entries[i].width);
    }
    // Sorting makes the order of the icons in the group irrelevant, while a missing, extra or
    // repeated size still fails.
    std::sort(sides.begin(), sides.end());
    QCOMPARE(sides, QList<int>({16, 32, 48, 64, 128, 256}));
}

QTEST_APPLESS_MAIN(tst_Executable)
#include "tst_executable.moc"
