#include "Sanitizers.h"
#include "platform/HeapPolicy.h"

#include <QFile>
#include <QTest>

#include <cstdlib>
#include <unistd.h>

namespace {

double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(::sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

// A block whose every page is written, so that it is resident.
void *residentBlock(std::size_t size)
{
    auto *block = static_cast<volatile char *>(std::malloc(size));
    for (std::size_t at = 0; at < size; at += 4096)
        block[at] = 1;
    return const_cast<char *>(block);
}

} // namespace

class tst_HeapPolicy : public QObject
{
    Q_OBJECT

private slots:
    void freedLargeBlocksLeaveTheProcess();
};

void tst_HeapPolicy::freedLargeBlocksLeaveTheProcess()
{
#if defined(VELARI_ADDRESS_SANITIZED) || !defined(__GLIBC__)
    QSKIP("the sanitizer's allocator (or a C library other than glibc) keeps its own rules");
#endif
    HeapPolicy::returnLargeBlocks();
    // A large block freed first: glibc's own rule would raise its bound past the blocks below.
    std::free(residentBlock(8 << 20));
    constexpr int kBlocks = 32;
    constexpr std::size_t kSize = 2 << 20;
    void *blocks[kBlocks];
    const double before = residentMb();
    for (void *&block : blocks)
        block = residentBlock(kSize);
    QVERIFY2(residentMb() - before > 48, "the blocks were never resident");
    // Every other block freed: each sits between two live ones, where a heap could only keep it.
    for (int i = 0; i < kBlocks; i += 2)
        std::free(blocks[i]);
    const double kept = residentMb() - before - double(kBlocks / 2 * (kSize >> 20));
    for (int i = 1; i < kBlocks; i += 2)
        std::free(blocks[i]);
    QVERIFY2(kept < 8,
             qPrintable(QStringLiteral("%1 MB of freed blocks stayed resident").arg(kept)));
}

QTEST_APPLESS_MAIN(tst_HeapPolicy)
#include "tst_heappolicy.moc"
