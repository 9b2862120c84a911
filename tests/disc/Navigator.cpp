// SPDX-License-Identifier: Zlib
// What a player does with a disc, as a transcript two discs can be
// compared by: a small player over libdvdnav that plays every title to
// its end, jumps to every chapter, searches every title's time every 5 s
// and presses every button of the menu the disc starts in. Every
// navigation message the library logs at error or warning level, and
// every call it fails, is a line of its own where it happened.
//   navigator DISC   (a VIDEO_TS folder, the folder above it, or an image)
// Lines:
//   title T cells C: sector S ...        every NAV pack played, by cell
//   title T ended|stopped in cell C at sector S
//   chapter T.P: cell C sector S         where a chapter jump lands
//   time T M:SS: cell C sector S         where a time search lands
//   menu: S ...                          the NAV packs played up to its still
//   menu buttons N
//   button B: title T
//   error: ... / warning: ...
// Exits 0 once the transcript is written, 2 when the disc cannot be opened.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dvdnav/dvdnav.h>
#include <string>
#include <vector>

namespace {

// Far more blocks than the test disc holds: a player that loops on a
// damaged disc stops there, and the transcript says where.
const int kMaxBlocks = 200000;
const uint64_t kTicksPerSecond = 90000;
const int kSearchStepSeconds = 5;

// What the libraries say of the machine rather than of the disc: no
// descrambler is installed, and a folder or an image is no drive.
const char *const kAboutTheMachine[] = {
    "Encrypted DVD support unavailable",
    "Couldn't find device name",
    "Can't read name block",
    "vm: dvd_read_name failed",
};

void Log(void *, dvdnav_logger_level_t eLevel, const char *pszFormat, va_list args)
{
    if (eLevel != DVDNAV_LOGGER_LEVEL_ERROR && eLevel != DVDNAV_LOGGER_LEVEL_WARN)
        return;
    char sz[512];
    std::vsnprintf(sz, sizeof sz, pszFormat, args);
    std::string s(sz);
    for (const char *psz : kAboutTheMachine)
        if (s.compare(0, std::strlen(psz), psz) == 0)
            return;
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    std::printf("%s: %s\n", eLevel == DVDNAV_LOGGER_LEVEL_ERROR ? "error" : "warning", s.c_str());
}

const dvdnav_logger_cb kLogger = {&Log};

// One player, opened afresh for each thing it is asked: what one action
// leaves behind never changes what the next one sees.
class Player {
public:
    explicit Player(const char *pszDisc)
    {
        if (dvdnav_open2(&m_pNav, nullptr, &kLogger, pszDisc) != DVDNAV_STATUS_OK) {
            m_pNav = nullptr;
            return;
        }
        dvdnav_set_readahead_flag(m_pNav, 0);
        dvdnav_set_PGC_positioning_flag(m_pNav, 1);
    }
    ~Player()
    {
        if (m_pNav)
            dvdnav_close(m_pNav);
    }
    Player(const Player &) = delete;
    Player &operator=(const Player &) = delete;

    dvdnav_t *Nav() const { return m_pNav; }
    bool Check(dvdnav_status_t eStatus, const char *pszWhat)
    {
        if (eStatus == DVDNAV_STATUS_OK)
            return true;
        std::printf("error: %s: %s\n", pszWhat, dvdnav_err_to_string(m_pNav));
        return false;
    }

    // What one block brought. Stills and waits are skipped as a viewer
    // who presses nothing would see them pass, except an endless still,
    // which is where a player waits for its viewer.
    struct Step {
        int nEvent = -1;
        bool bFailed = false;
    };
    Step Next()
    {
        Step step;
        int32_t nEvent = 0, nLen = 0;
        uint8_t *p = m_ab;
        if (dvdnav_get_next_block(m_pNav, p, &nEvent, &nLen) != DVDNAV_STATUS_OK) {
            std::printf("error: next block: %s\n", dvdnav_err_to_string(m_pNav));
            step.bFailed = true;
            return step;
        }
        step.nEvent = nEvent;
        if (nEvent != DVDNAV_STILL_FRAME)
            m_nStill = 0;
        if (nEvent == DVDNAV_CELL_CHANGE)
            m_nCell = reinterpret_cast<dvdnav_cell_change_event_t *>(p)->cellN;
        else if (nEvent == DVDNAV_WAIT)
            dvdnav_wait_skip(m_pNav);
        else if (nEvent == DVDNAV_STILL_FRAME) {
            m_nStill = reinterpret_cast<dvdnav_still_event_t *>(p)->length;
            if (m_nStill != 0xff)
                dvdnav_still_skip(m_pNav);
        }
        return step;
    }
    int Cell() const { return m_nCell; }
    bool InEndlessStill() const { return m_nStill == 0xff; }
    uint32_t NavSector() const
    {
        const dsi_t *pDsi = dvdnav_get_current_nav_dsi(m_pNav);
        return pDsi ? pDsi->dsi_gi.nv_pck_lbn : 0;
    }
    // The title being played, 0 in a menu.
    int Title() const
    {
        int32_t nTitle = 0, nPart = 0;
        if (dvdnav_current_title_info(m_pNav, &nTitle, &nPart) != DVDNAV_STATUS_OK)
            return 0;
        return nTitle;
    }

    // Runs to the next NAV pack of a title: false when none came.
    bool ToNav()
    {
        for (int i = 0; i < kMaxBlocks; ++i) {
            const Step step = Next();
            if (step.bFailed || step.nEvent == DVDNAV_STOP)
                return false;
            if (step.nEvent == DVDNAV_NAV_PACKET)
                return true;
        }
        return false;
    }

    // Runs to the endless still of a menu: its highlight, false when
    // none came.
    pci_t *ToMenu(std::string *pstrSectors = nullptr)
    {
        for (int i = 0; i < kMaxBlocks; ++i) {
            const Step step = Next();
            if (step.bFailed || step.nEvent == DVDNAV_STOP)
                return nullptr;
            if (pstrSectors && step.nEvent == DVDNAV_NAV_PACKET)
                *pstrSectors += " " + std::to_string(NavSector());
            if (InEndlessStill())
                return dvdnav_get_current_nav_pci(m_pNav);
        }
        return nullptr;
    }

private:
    dvdnav_t *m_pNav = nullptr;
    uint8_t m_ab[DVD_VIDEO_LB_LEN];
    int m_nCell = 0;
    int m_nStill = 0;
};

void PlayTitle(const char *pszDisc, int nTitle)
{
    Player player(pszDisc);
    if (!player.Check(dvdnav_title_play(player.Nav(), nTitle), "title play"))
        return;
    int nCell = -1;
    uint32_t nLast = 0;
    bool bEnded = false;
    std::string strLine;
    for (int i = 0; i < kMaxBlocks; ++i) {
        const Player::Step step = player.Next();
        if (step.bFailed)
            break;
        if (step.nEvent == DVDNAV_STOP || player.InEndlessStill()) {
            bEnded = true;
            break;
        }
        if (step.nEvent != DVDNAV_NAV_PACKET)
            continue;
        if (player.Title() != nTitle) {
            bEnded = true;
            break;
        }
        if (player.Cell() != nCell) {
            if (!strLine.empty())
                std::printf("%s\n", strLine.c_str());
            nCell = player.Cell();
            strLine = "title " + std::to_string(nTitle) + " cell " + std::to_string(nCell) + ":";
        }
        nLast = player.NavSector();
        strLine += " " + std::to_string(nLast);
    }
    if (!strLine.empty())
        std::printf("%s\n", strLine.c_str());
    std::printf("title %d %s in cell %d at sector %u\n", nTitle, bEnded ? "ended" : "stopped", nCell, nLast);
}

void JumpToChapter(const char *pszDisc, int nTitle, int nPart)
{
    Player player(pszDisc);
    if (!player.Check(dvdnav_part_play(player.Nav(), nTitle, nPart), "chapter play"))
        return;
    if (player.ToNav())
        std::printf("chapter %d.%d: cell %d sector %u\n", nTitle, nPart, player.Cell(), player.NavSector());
    else
        std::printf("chapter %d.%d: no NAV pack\n", nTitle, nPart);
}

void SearchTimes(const char *pszDisc, int nTitle)
{
    Player player(pszDisc);
    uint64_t *pTimes = nullptr;
    uint64_t llDuration = 0;
    dvdnav_describe_title_chapters(player.Nav(), nTitle, &pTimes, &llDuration);
    free(pTimes);
    for (uint64_t s = 0; s * kTicksPerSecond < llDuration; s += kSearchStepSeconds) {
        if (!player.Check(dvdnav_title_play(player.Nav(), nTitle), "title play") || !player.ToNav())
            return;
        std::printf("time %d %d:%02d: ", nTitle, int(s / 60), int(s % 60));
        std::fflush(stdout);
        if (!player.Check(dvdnav_time_search(player.Nav(), s * kTicksPerSecond), "time search"))
            continue;
        if (player.ToNav())
            std::printf("cell %d sector %u\n", player.Cell(), player.NavSector());
        else
            std::printf("no NAV pack\n");
    }
}

// The buttons of the menu the disc stops in first, each pressed in a
// player of its own: which title it starts.
void PressButtons(const char *pszDisc)
{
    int nButtons = 0;
    {
        Player player(pszDisc);
        std::string strSectors;
        const pci_t *pPci = player.ToMenu(&strSectors);
        nButtons = pPci ? pPci->hli.hl_gi.btn_ns : 0;
        std::printf("menu:%s\n", strSectors.c_str());
    }
    std::printf("menu buttons %d\n", nButtons);
    for (int b = 1; b <= nButtons; ++b) {
        Player player(pszDisc);
        pci_t *pPci = player.ToMenu();
        if (!pPci || !player.Check(dvdnav_button_select_and_activate(player.Nav(), pPci, b), "button"))
            continue;
        const int nTitle = player.ToNav() ? player.Title() : 0;
        std::printf("button %d: title %d\n", b, nTitle);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: navigator DISC\n");
        return 2;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const char *pszDisc = argv[1];
    int32_t nTitles = 0;
    {
        Player player(pszDisc);
        if (!player.Nav() || dvdnav_get_number_of_titles(player.Nav(), &nTitles) != DVDNAV_STATUS_OK) {
            std::fprintf(stderr, "navigator: cannot open %s\n", pszDisc);
            return 2;
        }
    }
    std::printf("titles %d\n", nTitles);
    for (int t = 1; t <= nTitles; ++t)
        PlayTitle(pszDisc, t);
    for (int t = 1; t <= nTitles; ++t) {
        int32_t nParts = 0;
        Player player(pszDisc);
        if (!player.Check(dvdnav_get_number_of_parts(player.Nav(), t, &nParts), "chapters"))
            continue;
        for (int p = 1; p <= nParts; ++p)
            JumpToChapter(pszDisc, t, p);
    }
    for (int t = 1; t <= nTitles; ++t)
        SearchTimes(pszDisc, t);
    PressButtons(pszDisc);
    return 0;
}
