; push is no instruction that tamrel runs.
        org     100h
        push    ax
        int     20h
