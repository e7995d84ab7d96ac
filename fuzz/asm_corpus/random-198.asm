org   256d
g$0:	MoV	bh ,  Ah
  MOv AX  , g$0
n0 equ 0h5f
n1 equ 0o27
