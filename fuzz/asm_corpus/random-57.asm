bits 16
	org	256
g$0: 
db	+  '7'	,"it's;"
mov	si ,ax
	Mov  [dI+  (0q436)], Cl  ; (~((g@1	-  g@1)  -  0X23	<<	2d)&255)

  NOP  ; (39	*	0)
  ; a comment, xchg	dx ,  si
	int3
g@1	MOv	BH	, ah
	times 1	NOP
.l1:
