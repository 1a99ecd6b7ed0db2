#pragma once

// What this machine keeps of the logged-in user's own: his profile, his lists and tickets, and
// his reminder. Forgotten when he logs out, and when another account logs in after him.
namespace UserFiles {

void forget();

} // namespace UserFiles
