#pragma once
// The About window's texts, kept in encoded form and decoded with DecodeString
// where they are used. Decoded, they are 8-bit Windows-1251 text (show them
// through FromCp1251). The plain text stands beside each one; to change one,
// print the new stored form with the quorvel-encode tool built beside the
// support library:
//     quorvel-encode --cp1251 'new text'
// and check a stored form with:
//     quorvel-encode --decode --cp1251 'stored form'
// The tests compare each stored text with its plain text, so change both.
// The addresses are under the reserved example domain on purpose: the maker
// has no public site, and no link may lead to someone else's.

namespace AboutTexts {

// "Quorvel"
inline constexpr char ProdName[] = "CZnVQpzKiE==";

// "Подсчёт контрольной суммы MD5 для любого файла."
inline constexpr char InfoLineA[] = "U8Xr791a7txDXjh27AXbgAhjY4xF78Ul82JkSxC6uAVgHAV8a1XwXtxsaApbaea=";

// "© 2026 Talvane Team"
inline constexpr char InfoLineB[] = "D4E2NxHdH_SviMzvimC6nLnviB==";

// "https://talvane.example/quorvel/"
inline constexpr char WebTarget[] = "fMSsQMNYP2os3RFd3RuKPmna3RTWiLCVQZnVQpzKie7=";

// "mailto:feedback@talvane.example?subject=Quorvel"
inline constexpr char EmailTarget[] = "iR_GiMSVAmzKzRSt3RkbBMSviMzvimCjzZvviZJlzqoUORcDzRks5n_TihcdzRW=";

// "https://talvane.example/donate/"
inline constexpr char DonateTarget[] = "fMSsQMNYP2os3RFd3RuKPmna3RTWiLCVzLoj3ZSKPW==";

} // namespace AboutTexts
