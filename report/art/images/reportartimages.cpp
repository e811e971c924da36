// Holds the embedded report artwork (REPORT, PAL1, PAL2), read as ":/NAME".
