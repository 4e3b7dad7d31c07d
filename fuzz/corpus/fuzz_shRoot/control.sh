#!/bin/csh
# setenv ZQ_ROOT /old
	setenv ZQ_ROOT "/mnt/farm/zq"
setenv ZQ_ROOT_BIN $ZQ_ROOT/bin
