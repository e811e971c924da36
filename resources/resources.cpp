// Holds the embedded images (REPORT, PAL1, PAL2, SKILLCAT0..8), read as ":/NAME".
