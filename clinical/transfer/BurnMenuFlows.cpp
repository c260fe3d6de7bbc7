/*
 * Maps each burn menu entry onto an ordered set of backup-folder steps, skipping empty ones.
 * Add-and-burn clears, copies, and burns only when the copy reported something. Add-only copies.
 * Burn-waiting burns at once. After any burn, the beep and the clear follow whatever the burn
 * returned.
 */
#include "transfer/BurnMenuFlows.h"

namespace kadrix::clinical {

namespace {
void run(const std::function<void()>& step) {
    if (step)
        step();
}
}  // namespace

void runBurnMenu(BurnMenu menu, const BurnSteps& steps) {
    const auto burnAndClear = [&] {
        if (steps.burnBackupFolder)
            steps.burnBackupFolder();
        run(steps.beep);
        run(steps.clearBackup);
    };
    switch (menu) {
        case BurnMenu::AddAndBurn:
            // Only what was selected now goes on the disc.
            run(steps.clearBackup);
            if (steps.copySelectedToBackup && steps.copySelectedToBackup())
                burnAndClear();
            break;
        case BurnMenu::AddToList:
            if (steps.copySelectedToBackup)
                steps.copySelectedToBackup();
            break;
        case BurnMenu::BurnWaiting:
            burnAndClear();
            break;
    }
}

}  // namespace kadrix::clinical
