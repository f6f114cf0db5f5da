// The start-up hand-off: turns a stored shared sign-in into a ticket for the main window, rotating the
// stored refresh token on the way; otherwise the start address is kept and the page signs in itself.
#pragma once
#include <string>
#include <string_view>

// Why the start address was kept, in this order.
enum class StartupReason { no_record, refused, offline, busy, no_vault };

// "no-record", "refused", "offline", "busy", "no-vault".
std::string_view startup_reason_text(StartupReason reason);

// Gives the address to open: the platform's session address with the ticket and the start address's
// local part as next, or a copy of the start address. Runs on the main thread, writes one log line and
// never fails; sets last_seen_signed_out_at when shared sign-in is on.
std::string startup_handoff(std::string_view start);
