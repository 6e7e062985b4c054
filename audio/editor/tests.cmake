# Every display suite here starts X servers of its own.
set(display_suites_on_private_servers ON)
