# System libraries of the platform layer beyond curl and threads (linked at the top level).
