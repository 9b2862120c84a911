// SPDX-License-Identifier: Zlib
// Encrypted packs are told from clear ones by their PES scrambling bits,
// over a few stretches of the stream; a stream that cannot be read at all
// is told as such.
#include <gtest/gtest.h>

#include <cerrno>

#include "ScrambleCheck.h"
#include "SourceBytes.h"
#include "TitleFixture.h"

using namespace pellicor::test;
using namespace pellicor::disc;

namespace {

struct Memory {
    Bytes bytes;
    bool bFail = false;
    static uint32_t ReadAt(void *pThis, void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError)
    {
        const Memory *p = static_cast<Memory *>(pThis);
        *pnError = p->bFail ? EIO : 0;
        if (p->bFail || llOffset >= int64_t(p->bytes.size()))
            return 0;
        const size_t n = std::min<size_t>(nLen, p->bytes.size() - size_t(llOffset));
        std::copy(p->bytes.begin() + llOffset, p->bytes.begin() + llOffset + n, static_cast<uint8_t *>(pBuf));
        return uint32_t(n);
    }
    ScrambleVerdict Check()
    {
        PellicorExtSource ops = {};
        ops.pContext = this;
        ops.pfnReadAt = &ReadAt;
        return CheckScrambling(ops, int64_t(bytes.size()));
    }
};

// Sets the scrambling bits of every PES packet of every nEvery-th pack from
// pack nFirst on, as an encrypted disc has them.
Bytes Scrambled(Bytes bytes, int nEvery, size_t nFirst = 0)
{
    for (size_t nPack = nFirst * 2048; nPack + 2048 <= bytes.size(); nPack += 2048) {
        if ((nPack / 2048 - nFirst) % nEvery != 0)
            continue;
        uint8_t *p = bytes.data() + nPack;
        int i = 14 + (p[13] & 7);
        while (i + 7 <= 2048 && p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1) {
            const uint8_t nId = p[i + 3];
            if (((nId >= 0xC0 && nId <= 0xEF) || nId == 0xBD) && (p[i + 6] & 0xC0) == 0x80)
                p[i + 6] |= 0x10;
            i += 6 + ((p[i + 4] << 8) | p[i + 5]);
        }
    }
    return bytes;
}

} // namespace

TEST(ScrambleCheck, EncryptedPacksAreToldFromClearOnes)
{
    SKIP_WITHOUT_TITLES();
    const Bytes title = ReadBytes(TitlesDir() / "title.vob");
    struct Case {
        const char *pszName;
        Bytes bytes;
        bool bFail;
        ScrambleVerdict eVerdict;
    } cases[] = {
        {"a clear title", title, false, SCRAMBLE_CLEAR},
        {"built packs", CleanStream(600), false, SCRAMBLE_CLEAR},
        {"every pack encrypted", Scrambled(title, 1), false, SCRAMBLE_ENCRYPTED},
        {"a scrambled pack here and there, as damage may make", Scrambled(title, 97), false, SCRAMBLE_CLEAR},
        // Shorter than the stretches looked at, each pack is looked at once.
        {"a small title, its last two packs damaged to look scrambled", Scrambled(CleanStream(12), 1, 10), false,
         SCRAMBLE_CLEAR},
        {"a small title encrypted", Scrambled(CleanStream(12), 1), false, SCRAMBLE_ENCRYPTED},
        {"nothing readable", title, true, SCRAMBLE_READ_FAILED},
        {"empty", Bytes(), false, SCRAMBLE_CLEAR},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        Memory memory{c.bytes, c.bFail};
        EXPECT_EQ(memory.Check(), c.eVerdict);
    }
}
